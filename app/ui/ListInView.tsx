import type { ReactNode } from 'react';
import { cx } from './classes';
import { rowAt, rowCount, useWantedRows, type Rows } from './rowSource';
import { useRowsInView } from './useRowsInView';

export interface ListInViewProps<T> {
  /** Every row, or a source that reads them a part at a time. */
  rows: Rows<T>;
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
  const count = rowCount(rows);
  const { place, items, before, after, measure } = useRowsInView(count, estimate);
  useWantedRows(rows, items);
  return (
    <ul ref={place} aria-label={label} className={className}>
      {before > 0 && <li aria-hidden="true" style={{ height: before }} />}
      {items.map((item) => {
        const row = rowAt(rows, item.index);
        if (row === undefined) {
          return (
            <li
              key={`line-${item.index}`}
              ref={measure}
              data-index={item.index}
              aria-setsize={count}
              aria-posinset={item.index + 1}
              aria-busy="true"
              style={{ height: estimate }}
              className={cx(rowClassName, 'text-sm text-text-muted')}
            >
              Loading…
            </li>
          );
        }
        return (
          <li
            key={rowKey(row)}
            ref={measure}
            data-index={item.index}
            aria-setsize={count}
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
