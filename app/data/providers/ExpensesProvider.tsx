import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { Expense, NewRow } from '../rows';
import { decodeExpense } from '../rows/expenses';
import { useTable } from '../useTable';
import { stateContext } from './context';

export interface ExpensesValue {
  expenses: Expense[];
  /** The stored expense, or nothing when refused; `onRefused` hears why. */
  addExpense: (expense: NewRow<Expense>, onRefused?: (message: string) => void) => Promise<Expense | undefined>;
  /** The refusal's sentence, or nothing once removed. */
  deleteExpense: (id: string) => Promise<string | undefined>;
}

const [ExpensesContext, useExpenses] = stateContext<ExpensesValue>('useExpenses', 'ExpensesProvider');
export { useExpenses };

export function ExpensesProvider({ children }: { children: ReactNode }) {
  const { items, create, remove, current } = useTable<Expense>('expenses', { decode: decodeExpense });
  const value = useMemo<ExpensesValue>(
    () => ({
      expenses: items,
      addExpense: (expense, onRefused) => create(withNewId<Expense>('exp', expense, current), onRefused),
      deleteExpense: (id) => remove(id),
    }),
    [items, create, remove, current],
  );
  return <ExpensesContext.Provider value={value}>{children}</ExpensesContext.Provider>;
}
