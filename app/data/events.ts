export const UNAUTHORIZED_EVENT = 'salon:unauthorized';
export const DATA_CHANGED_EVENT = 'salon:data-changed';

export interface DataChangedDetail {
  table: string;
}

/** Tells every table hook of `table` that the table changed behind its back. */
export function raiseDataChanged(table: string): void {
  window.dispatchEvent(new CustomEvent<DataChangedDetail>(DATA_CHANGED_EVENT, { detail: { table } }));
}
