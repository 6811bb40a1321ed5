/**
 * "prefix-<milliseconds>". When that id is taken (a row made within the same
 * millisecond, or a clock set back) the next free millisecond is used.
 */
export function newRowId(prefix: string, isTaken: (id: string) => boolean): string {
  let stamp = Date.now();
  while (isTaken(`${prefix}-${stamp}`)) stamp += 1;
  return `${prefix}-${stamp}`;
}

/** The row under a new id of the table's prefix; an id the caller gave is replaced. */
export function withNewId<T extends { id: string }>(prefix: string, row: Omit<T, 'id'>, existing: () => T[]): T {
  const id = newRowId(prefix, (candidate) => existing().some((r) => r.id === candidate));
  return { ...row, id } as T;
}

/** The row under `id` when the caller holds one for it (a retry of the same row), else under a new id. */
export function withIdOrNew<T extends { id: string }>(prefix: string, row: Omit<T, 'id'>, existing: () => T[], id?: string): T {
  return id === undefined ? withNewId<T>(prefix, row, existing) : ({ ...row, id } as T);
}
