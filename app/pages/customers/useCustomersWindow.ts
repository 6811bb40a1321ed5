import { useMemo } from 'react';
import { useListWindow, type ListWindowSource, type WindowPart } from '../../data/useListWindow';
import { readAnswer } from '../../data/useFigures';
import type { RowSource } from '../../ui';
import { FIGURES_POLL_MS } from '../reports/figuresAnswers';
import type { CustomerRow, CustomerSegment } from './customerList';
import { customersWindowPath, decodeCustomersAnswer } from './customersAnswers';

interface CustomerCounts {
  /** Every customer, whatever the search and segment. */
  customers: number;
  counts: Record<CustomerSegment, number>;
}

// A list is one segment and one search, as typed.
const keyOf = (segment: CustomerSegment, search: string) => JSON.stringify([segment, search]);

async function readCustomers(key: string, from: number, count: number): Promise<WindowPart<CustomerRow, CustomerCounts> | null> {
  const [segment, search] = JSON.parse(key) as [CustomerSegment, string];
  const answer = await readAnswer(customersWindowPath(segment, search, from, count), decodeCustomersAnswer);
  if (answer === null) return null;
  return {
    total: answer.matched,
    extra: { customers: answer.customers, counts: answer.counts },
    lines: answer.window.map((item) => item.row),
    stored: [],
  };
}

// The rows are merged from three tables and never written in place: a change is stored through
// the customer records and read back.
const CUSTOMERS: ListWindowSource<CustomerRow, { id: string }, CustomerCounts> = {
  read: readCustomers,
  rowOf: () => undefined,
  withRow: (line) => line,
};
const TABLES = ['customers', 'appointments', 'bills'];

export interface CustomersWindow {
  /** The customers the search and segment let through, by name, read a part at a time. */
  rows: RowSource<CustomerRow>;
  /** Every customer and each segment's count; null until the core has answered. */
  counts: CustomerCounts | null;
}

/** The customer list in the core's order, read a block at a time as it comes near the view. */
export function useCustomersWindow(segment: CustomerSegment, search: string): CustomersWindow {
  const list = useListWindow(CUSTOMERS, { key: keyOf(segment, search), tables: TABLES, pollMs: FIGURES_POLL_MS, keepWhileReading: true });
  const { total, lineAt, want } = list;
  const rows = useMemo(() => ({ count: total, rowAt: lineAt, want }), [total, lineAt, want]);
  return { rows, counts: list.extra };
}
