// A window of a table's rows as the core lists them: each stored row with its place in the list.
import { isFields, isNumber, listOf } from './answerFields';

export interface StoredLine {
  index: number;
  row: object;
}

/** The answer's `window` member; null when it or one of its lines has another shape. */
export function storedWindowOf(window: unknown): StoredLine[] | null {
  return listOf(window, (item) => (isNumber(item.index) && isFields(item.row) ? { index: item.index, row: item.row } : null));
}

/** The rows the page reads of a window, each with the row as stored; rows it cannot read are left out. */
export function readRows<Row extends { id: string }>(
  window: readonly StoredLine[],
  decode: (row: unknown) => Row | null,
): { lines: Row[]; stored: [string, object][] } {
  const lines: Row[] = [];
  const stored: [string, object][] = [];
  for (const item of window) {
    const row = decode(item.row);
    if (row === null) continue;
    stored.push([row.id, item.row]);
    lines.push(row);
  }
  return { lines, stored };
}
