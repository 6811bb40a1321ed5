import { useMemo } from 'react';
import { BILLS_POLL_MS } from '../../data/providers/BillingProvider';
import { decodeBill, type Bill } from '../../data/rows';
import { useListWindow, type ListWindow, type ListWindowSource, type WindowPart } from '../../data/useListWindow';
import { readRows } from '../../data/storedWindow';
import { readAnswer } from '../../data/useFigures';
import type { RowSource } from '../../ui';
import { billsWindowPath, decodeBillsAnswer } from './billsAnswers';

async function readBills(_key: string, from: number, count: number): Promise<WindowPart<Bill, number> | null> {
  const answer = await readAnswer(billsWindowPath(from, count), decodeBillsAnswer);
  if (answer === null) return null;
  const { lines, stored } = readRows(answer.window, decodeBill);
  return { total: answer.bills, extra: answer.bills, lines, stored };
}

const BILLS: ListWindowSource<Bill, Bill, number> = { read: readBills, rowOf: (bill) => bill, withRow: (_, bill) => bill };
const TABLES = ['bills'];

export interface BillsWindow extends Pick<ListWindow<Bill, Bill, number>, 'patch' | 'storedRow'> {
  /** Every bill, later days first, read a part at a time. */
  rows: RowSource<Bill>;
  /** Whether the core has answered: until then the list is neither empty nor full. */
  answered: boolean;
}

/** The bills later days first, in the core's order, read a block at a time as they come near the view. */
export function useBillsWindow(): BillsWindow {
  const list = useListWindow(BILLS, { key: '', tables: TABLES, pollMs: BILLS_POLL_MS });
  const { total, lineAt, want, patch, storedRow } = list;
  const rows = useMemo(() => ({ count: total, rowAt: lineAt, want }), [total, lineAt, want]);
  return { rows, answered: list.extra !== null, patch, storedRow };
}
