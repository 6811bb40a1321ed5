// The expenses as the core answers them, a window of the list with the totals over all of it,
// so that the Expenses page reads no whole table.
import { isFields, isNumber, isText, listOf, numbersOf } from '../../data/answerFields';
import { storedWindowOf, type StoredLine } from '../../data/storedWindow';

export interface ExpensesAnswer {
  /** Every expense listed, newest day first. */
  expenses: number;
  /** Every amount ever spent, and per category, largest first. */
  total: number;
  byCategory: { category: string; total: number }[];
  from: number;
  window: StoredLine[];
}

export function decodeExpensesAnswer(value: unknown): ExpensesAnswer | null {
  if (!isFields(value)) return null;
  const numbers = numbersOf(value, ['expenses', 'total', 'from'] as const);
  const byCategory = listOf(value.byCategory, (item) =>
    isText(item.category) && isNumber(item.total) ? { category: item.category, total: item.total } : null,
  );
  const window = storedWindowOf(value.window);
  if (numbers === null || byCategory === null || window === null) return null;
  return { ...numbers, byCategory, window };
}

export const expensesWindowPath = (from: number, count: number) => `/api/figures/expenses?from=${from}&count=${count}`;
