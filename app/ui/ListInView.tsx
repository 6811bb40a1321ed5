import type { ReactNode } from 'react';
import { useRowsInView } from './useRowsInView';

export interface ListInViewProps<T> {
  rows: readonly T[];
  rowKey: (row: T) => string;
  /** What one list item holds. */
  renderRow: (row: T) => ReactNode;
  /** A row's height, about; each drawn row's own height replaces it. */
  estimate: number;
  label?: string;
  className?: string;
  /** Of each item; space between items goes in their margins, which count as the item's room. */
  rowClassName?: string;
}

/** A list of every row, of which only those in and near the window are in the page. */
export function ListInView<T>({ rows, rowKey, renderRow, estimate, label, className, rowClassName }: ListInViewProps<T>) {
  const { place, items, before, after, measure } = useRowsInView(rows.length, estimate);
  return (
    <ul ref={place} aria-label={label} className={className}>
      {before > 0 && <li aria-hidden="true" style={{ height: before }} />}
      {items.map((item) => {
        const row = rows[item.index] as T;
        return (
          <li
            key={rowKey(row)}
            ref={measure}
            data-index={item.index}
            aria-setsize={rows.length}
            aria-posinset={item.index + 1}
            className={rowClassName}
          >
            {renderRow(row)}
          </li>
        );
      })}
      {after > 0 && <li aria-hidden="true" style={{ height: after }} />}
    </ul>
  );
}
