import { useMemo, type ReactNode } from 'react';
import { withIdOrNew } from '../ids';
import type { Expense, NewRow } from '../rows';
import { decodeExpense } from '../rows/expenses';
import { useTable, type Refused } from '../useTable';
import { stateContext, type OnDemand } from './context';

export const EXPENSE_ID_PREFIX = 'exp';

export interface ExpensesValue {
  expenses: Expense[];
  /** The stored expense, or nothing when refused; `onRefused` hears why. `id`: that of an earlier try of it. */
  addExpense: (expense: NewRow<Expense>, onRefused?: Refused, id?: string) => Promise<Expense | undefined>;
  deleteExpense: (id: string, onRefused?: Refused) => Promise<void>;
}

const [ExpensesContext, useExpenses, useExpensesAsRead] = stateContext<ExpensesValue>('useExpenses', 'ExpensesProvider');
// The list as read so far, for a caller that should not be the reason it is read.
export { useExpenses, useExpensesAsRead };

export function ExpensesProvider({ children }: { children: ReactNode }) {
  const { items, create, remove, current, demand } = useTable<Expense>('expenses', { onDemand: true, decode: decodeExpense });
  const value = useMemo<ExpensesValue & OnDemand>(
    () => ({
      demand,
      expenses: items,
      addExpense: (expense, onRefused, id) => create(withIdOrNew<Expense>(EXPENSE_ID_PREFIX, expense, current, id), onRefused),
      deleteExpense: (id, onRefused) => remove(id, onRefused),
    }),
    [items, create, remove, current, demand],
  );
  return <ExpensesContext.Provider value={value}>{children}</ExpensesContext.Provider>;
}
