import { useEffect } from 'react';
import type { VirtualItem } from '@tanstack/react-virtual';

/** Rows of a long list held a part at a time: a row not read yet is nothing. */
export interface RowSource<T> {
  count: number;
  rowAt: (index: number) => T | undefined;
  /** Has rows first..last read, where they are not held yet. */
  want: (first: number, last: number) => void;
}

export type Rows<T> = readonly T[] | RowSource<T>;

function isSource<T>(rows: Rows<T>): rows is RowSource<T> {
  return 'rowAt' in rows;
}

export const rowCount = <T>(rows: Rows<T>) => (isSource(rows) ? rows.count : rows.length);

export const rowAt = <T>(rows: Rows<T>, index: number): T | undefined => (isSource(rows) ? rows.rowAt(index) : rows[index]);

/** Asks a source for the rows drawn now; a plain list holds them all already. */
export function useWantedRows<T>(rows: Rows<T>, items: readonly VirtualItem[]): void {
  const want = isSource(rows) ? rows.want : undefined;
  const first = items[0]?.index;
  const last = items[items.length - 1]?.index;
  useEffect(() => {
    if (want && first !== undefined && last !== undefined) want(first, last);
  }, [want, first, last]);
}
