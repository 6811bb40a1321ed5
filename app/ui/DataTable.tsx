import { memo, type CSSProperties, type ReactNode } from 'react';
import { cx } from './classes';
import { rowAt, rowCount, useWantedRows, type Rows } from './rowSource';
import { useRowsInView } from './useRowsInView';

export interface Column<T> {
  id: string;
  header: string;
  /** The cell's text: shown cut with an ellipsis when too long, and in full as its tooltip. */
  text?: (row: T) => string;
  /** Rich content in place of `text` (a badge, a name with a second line). */
  cell?: (row: T) => ReactNode;
  /** A CSS width such as "8rem" or "20%"; columns without one share the rest. */
  width?: string;
  align?: 'start' | 'end';
  /** Numbers: tabular figures, aligned to the end. */
  numeric?: boolean;
}

export interface DataTableProps<T> {
  /** The table's name for assistive technology. */
  label: string;
  columns: readonly Column<T>[];
  /** Every row, or a source that reads them a part at a time. */
  rows: Rows<T>;
  rowKey?: (row: T) => string;
  /** Buttons of one row; their column stays in view when the table scrolls sideways. */
  actions?: (row: T) => ReactNode;
  actionsWidth?: string;
  /** A visible head for the actions column; without one it is named "Actions" for assistive technology only. */
  actionsHeader?: string;
  /** The head row on the alternate surface. */
  tintedHeader?: boolean;
  /** How the column heads are set: small upper-case labels (12 px, or 11 px), or words as written. */
  heads?: 'labels' | 'small-labels' | 'words';
  /** The line between rows: the grid line, or the border colour. */
  rowLine?: 'gridline' | 'border';
  /** 12 px either side of a cell instead of 16, for a table of many columns. */
  tight?: boolean;
  /** Shown in place of the rows when there are none. */
  empty?: ReactNode;
  /** Narrowest width before the table scrolls sideways instead of squeezing its columns. */
  minWidth?: string;
  onRowClick?: (row: T) => void;
  /** Extra classes of one row, such as the tint of a row open for editing. */
  rowClassName?: (row: T) => string | undefined;
}

const defaultKey = (row: unknown) => String((row as { id?: unknown }).id);

// Below 640 px each row is a card: the header row is hidden and every cell names its column.
const CARD_ROW = 'max-sm:mb-3 max-sm:block max-sm:rounded-xl max-sm:border max-sm:border-border max-sm:bg-surface max-sm:p-3';
const CARD_CELL =
  'max-sm:flex max-sm:items-baseline max-sm:justify-between max-sm:gap-3 max-sm:border-0 max-sm:px-0 max-sm:py-1 max-sm:text-left max-sm:before:shrink-0 max-sm:before:text-xs max-sm:before:text-text-muted max-sm:before:content-[attr(data-label)]';

function content<T>(column: Column<T>, row: T): ReactNode {
  if (column.cell) return column.cell(row);
  const text = column.text?.(row) ?? '';
  return (
    <span className="block truncate" title={text || undefined}>
      {text}
    </span>
  );
}

const HEADS = {
  labels: 'text-xs uppercase tracking-wider',
  'small-labels': 'text-[11px] uppercase tracking-wider',
  words: 'text-xs',
} as const;
const ROW_LINES = { gridline: 'border-gridline', border: 'border-border' } as const;

interface DataRowProps<T> {
  row: T;
  rowLine: string;
  /** The side padding of a cell. */
  inset: string;
  index: number;
  measure: (element: Element | null) => void;
  columns: readonly Column<T>[];
  actions?: (row: T) => ReactNode;
  onRowClick?: (row: T) => void;
  rowClassName?: (row: T) => string | undefined;
}

function DataRowOf<T>({ row, rowLine, inset, index, measure, columns, actions, onRowClick, rowClassName }: DataRowProps<T>) {
  return (
    <tr
      ref={measure}
      data-index={index}
      aria-rowindex={index + 2}
      onClick={onRowClick ? () => onRowClick(row) : undefined}
      className={cx(
        'group border-b hover:bg-overlay sm:last:border-0',
        rowLine,
        onRowClick && 'cursor-pointer',
        CARD_ROW,
        rowClassName?.(row),
      )}
    >
      {columns.map((column) => (
        <td
          key={column.id}
          data-label={column.header}
          className={cx(
            'overflow-hidden py-3 align-middle text-text-primary',
            inset,
            (column.align === 'end' || column.numeric) && 'text-right',
            column.numeric && 'tabular',
            CARD_CELL,
          )}
        >
          <div className="min-w-0 max-sm:text-right">{content(column, row)}</div>
        </td>
      ))}
      {actions && (
        <td
          className="sticky right-0 bg-surface px-2 py-2 text-right align-middle group-hover:bg-surface-alt max-sm:static max-sm:flex max-sm:justify-end max-sm:bg-transparent max-sm:px-0 max-sm:pt-2"
          onClick={(event) => event.stopPropagation()}
        >
          <div className="inline-flex items-center justify-end gap-1">{actions(row)}</div>
        </td>
      )}
    </tr>
  );
}

// Rows are values: one whose fields are all the same objects as before shows the same.
function sameRow(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.is((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]));
}

// A long table re-renders only the rows that changed, provided its columns and actions are
// kept from one render to the next.
const DataRow = memo(
  DataRowOf,
  (before, after) =>
    before.index === after.index &&
    before.rowLine === after.rowLine &&
    before.inset === after.inset &&
    before.measure === after.measure &&
    before.columns === after.columns &&
    before.actions === after.actions &&
    before.onRowClick === after.onRowClick &&
    before.rowClassName === after.rowClassName &&
    sameRow(before.row, after.row),
) as <T>(props: DataRowProps<T>) => ReactNode;

// About one row of one line; each drawn row's own height replaces it.
const ROW_ESTIMATE = 49;

/** The room of the rows not drawn, above or below those in view. */
function Spacer({ height, span }: { height: number; span: number }) {
  return (
    <tr aria-hidden="true" className="max-sm:block" style={{ height }}>
      <td colSpan={span} className="p-0 max-sm:block" />
    </tr>
  );
}

/**
 * A table of every row, of which only those in and near the window are in the page, so that
 * a list of tens of thousands draws as quickly as a short one.
 */
export function DataTable<T>({
  label,
  columns,
  rows,
  rowKey = defaultKey,
  actions,
  actionsWidth = '7rem',
  actionsHeader,
  tintedHeader = false,
  heads = 'labels',
  rowLine = 'gridline',
  tight = false,
  empty,
  minWidth = '640px',
  onRowClick,
  rowClassName,
}: DataTableProps<T>) {
  const count = rowCount(rows);
  const { place, items, before, after, measure } = useRowsInView(count, ROW_ESTIMATE);
  useWantedRows(rows, items);
  if (count === 0 && empty) return <>{empty}</>;
  const span = columns.length + (actions ? 1 : 0);
  const inset = tight ? 'px-3' : 'px-4';
  return (
    <div className="w-full overflow-x-auto rounded-2xl border border-border bg-surface max-sm:overflow-visible max-sm:border-0 max-sm:bg-transparent">
      <table aria-label={label} aria-rowcount={count + 1} className="w-full table-fixed border-collapse text-sm max-sm:block sm:min-w-[var(--table-min)]"
        style={{ '--table-min': minWidth } as CSSProperties}
      >
        <colgroup className="max-sm:hidden">
          {columns.map((column) => (
            <col key={column.id} style={column.width ? { width: column.width } : undefined} />
          ))}
          {actions && <col style={{ width: actionsWidth }} />}
        </colgroup>
        <thead className="max-sm:hidden">
          <tr
            className={cx(
              'border-b border-border text-left font-medium text-text-muted',
              HEADS[heads],
              tintedHeader && 'bg-surface-alt',
            )}
          >
            {columns.map((column) => (
              <th
                key={column.id}
                scope="col"
                className={cx('truncate py-3 font-medium', inset, (column.align === 'end' || column.numeric) && 'text-right')}
              >
                {column.header}
              </th>
            ))}
            {actions && (
              <th
                scope="col"
                className={cx('sticky right-0 py-3 text-right font-medium', inset, tintedHeader ? 'bg-surface-alt' : 'bg-surface')}
              >
                {actionsHeader ?? <span className="sr-only">Actions</span>}
              </th>
            )}
          </tr>
        </thead>
        <tbody ref={place} className="max-sm:block">
          {before > 0 && <Spacer height={before} span={span} />}
          {items.map((item) => {
            const row = rowAt(rows, item.index);
            if (row === undefined) {
              return (
                <tr key={`line-${item.index}`} ref={measure} data-index={item.index} aria-rowindex={item.index + 2} aria-busy="true" style={{ height: ROW_ESTIMATE }}>
                  <td colSpan={span} className={cx(inset, 'text-text-muted')}>
                    Loading…
                  </td>
                </tr>
              );
            }
            return (
              <DataRow
                key={rowKey(row)}
                row={row}
                rowLine={ROW_LINES[rowLine]}
                inset={inset}
                index={item.index}
                measure={measure}
                columns={columns}
                actions={actions}
                onRowClick={onRowClick}
                rowClassName={rowClassName}
              />
            );
          })}
          {after > 0 && <Spacer height={after} span={span} />}
        </tbody>
      </table>
    </div>
  );
}
