import { useMemo } from 'react';
import { decodeExpense } from '../../data/rows';
import { useListWindow, type ListWindowSource, type WindowPart } from '../../data/useListWindow';
import { readRows } from '../../data/storedWindow';
import { readAnswer } from '../../data/useFigures';
import type { RowSource } from '../../ui';
import { decodeExpensesAnswer, expensesWindowPath } from './expensesAnswers';
import { withShares, type CategoryTotal } from './totals';
import type { Expense } from './types';

interface ExpenseTotals {
  total: number;
  byCategory: CategoryTotal[];
}

async function readExpenses(_key: string, from: number, count: number): Promise<WindowPart<Expense, ExpenseTotals> | null> {
  const answer = await readAnswer(expensesWindowPath(from, count), decodeExpensesAnswer);
  if (answer === null) return null;
  const { lines, stored } = readRows(answer.window, decodeExpense);
  return { total: answer.expenses, extra: { total: answer.total, byCategory: withShares(answer.byCategory) }, lines, stored };
}

const EXPENSES: ListWindowSource<Expense, Expense, ExpenseTotals> = { read: readExpenses, rowOf: (row) => row, withRow: (_, row) => row };
const TABLES = ['expenses'];
// As the expenses table itself: read again on focus, visibility and writes, never on a timer.
const NO_POLL = 0;

export interface ExpensesWindow {
  /** Every expense, newest day first, read a part at a time. */
  rows: RowSource<Expense>;
  /** The totals over every expense; null until the core has answered. */
  totals: ExpenseTotals | null;
}

/** The expenses in the core's order, read a block at a time as they come near the view. */
export function useExpensesWindow(): ExpensesWindow {
  const list = useListWindow(EXPENSES, { key: '', tables: TABLES, pollMs: NO_POLL });
  const { total, lineAt, want } = list;
  const rows = useMemo(() => ({ count: total, rowAt: lineAt, want }), [total, lineAt, want]);
  return { rows, totals: list.extra };
}
