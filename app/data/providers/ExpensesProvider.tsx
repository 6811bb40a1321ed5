import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { Expense, NewRow } from '../rows';
import { decodeExpense } from '../rows/expenses';
import { useTable, type Refused } from '../useTable';
import { stateContext } from './context';

export interface ExpensesValue {
  expenses: Expense[];
  /** The list has been read once: figures over it are whole. */
  expensesLoaded: boolean;
  /** The stored expense, or nothing when refused; `onRefused` hears why. */
  addExpense: (expense: NewRow<Expense>, onRefused?: Refused) => Promise<Expense | undefined>;
  deleteExpense: (id: string, onRefused?: Refused) => Promise<void>;
}

const [ExpensesContext, useExpenses] = stateContext<ExpensesValue>('useExpenses', 'ExpensesProvider');
export { useExpenses };

export function ExpensesProvider({ children }: { children: ReactNode }) {
  const { items, loaded, create, remove, current } = useTable<Expense>('expenses', { decode: decodeExpense });
  const value = useMemo<ExpensesValue>(
    () => ({
      expenses: items,
      expensesLoaded: loaded,
      addExpense: (expense, onRefused) => create(withNewId<Expense>('exp', expense, current), onRefused),
      deleteExpense: (id, onRefused) => remove(id, onRefused),
    }),
    [items, loaded, create, remove, current],
  );
  return <ExpensesContext.Provider value={value}>{children}</ExpensesContext.Provider>;
}
