// Writes of a row shown in a window of a list the core orders: the window shows a change at once
// and the store's word decides; every other view of the table, and the figures, then read again.
import { laidOverStored } from './changedFields';
import { dataApi } from './dataApi';
import { messageOf } from './errors';
import { raiseDataChanged } from './events';
import type { ListWindow } from './useListWindow';

export type WindowedRows<Row> = Pick<ListWindow<unknown, Row, unknown>, 'patch' | 'storedRow'>;

/** Stores only what `next` changes of `row`; answers the refusal's sentence, the row put back. */
export async function storeWindowedChange<Row extends { id: string }>(
  table: string,
  list: WindowedRows<Row>,
  row: Row,
  next: Row,
): Promise<string | undefined> {
  const undo = list.patch(next);
  try {
    await dataApi.update(table, laidOverStored(list.storedRow(row.id) ?? row, row, next));
  } catch (caught) {
    undo();
    return messageOf(caught);
  }
  raiseDataChanged(table);
  return undefined;
}

/** Removes the row; it leaves the window once the store has. Answers the refusal's sentence. */
export async function removeWindowedRow(table: string, id: string): Promise<string | undefined> {
  try {
    await dataApi.remove(table, id);
  } catch (caught) {
    return messageOf(caught);
  }
  raiseDataChanged(table);
  return undefined;
}
