import type { Expense } from './types';

// A row from an old backup may carry no usable amount; it counts as nothing.
const amountOf = ({ amount }: Pick<Expense, 'amount'>) => (amount !== undefined && Number.isFinite(amount) ? amount : 0);

/** Every expense ever recorded, whatever its day or month. */
export function expenseTotal(expenses: readonly Pick<Expense, 'amount'>[]): number {
  return expenses.reduce((total, expense) => total + amountOf(expense), 0);
}

export interface CategoryTotal {
  category: string;
  total: number;
  /** The bar's fill, 0 to 1, against the largest total (or 1 when that is below 1). */
  share: number;
}

/** Largest first; equal totals keep the order in which their category first appears. */
export function totalsByCategory(expenses: readonly Pick<Expense, 'amount' | 'category'>[]): CategoryTotal[] {
  const totals = new Map<string, number>();
  for (const expense of expenses) {
    totals.set(expense.category, (totals.get(expense.category) ?? 0) + amountOf(expense));
  }
  return withShares([...totals].sort((a, b) => b[1] - a[1]).map(([category, total]) => ({ category, total })));
}

/** Each total's bar against the largest, in the order given (largest first). */
export function withShares(sorted: readonly Omit<CategoryTotal, 'share'>[]): CategoryTotal[] {
  const scale = Math.max(sorted[0]?.total ?? 0, 1);
  return sorted.map(({ category, total }) => ({ category, total, share: total / scale }));
}

/** Newest day first; one day's expenses keep the list's order (the first created first). */
export function newestDayFirst<T extends Pick<Expense, 'date'>>(expenses: readonly T[]): T[] {
  return [...expenses].sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
}
