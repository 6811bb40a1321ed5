import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { Expense, NewRow } from '../rows';
import { decodeExpense } from '../rows/expenses';
import { useTable } from '../useTable';
import { stateContext } from './context';

export interface ExpensesValue {
  expenses: Expense[];
  addExpense: (expense: NewRow<Expense>) => Promise<Expense | undefined>;
  deleteExpense: (id: string) => void;
}

const [ExpensesContext, useExpenses] = stateContext<ExpensesValue>('useExpenses', 'ExpensesProvider');
export { useExpenses };

export function ExpensesProvider({ children }: { children: ReactNode }) {
  const { items, create, remove, current } = useTable<Expense>('expenses', { decode: decodeExpense });
  const value = useMemo<ExpensesValue>(
    () => ({
      expenses: items,
      addExpense: (expense) => create(withNewId<Expense>('exp', expense, current)),
      deleteExpense: (id) => void remove(id),
    }),
    [items, create, remove, current],
  );
  return <ExpensesContext.Provider value={value}>{children}</ExpensesContext.Provider>;
}
