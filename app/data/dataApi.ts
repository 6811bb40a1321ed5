import { apiCall, apiReadHeld, apiRequest, BAD_ANSWER_MESSAGE, failureOf } from './api';

export interface Row {
  id: string;
}

const tablePath = (table: string) => `/api/data/${table}`;

/**
 * A table's answer to a read. `tag` is the ETag as answered, or null when none came; a
 * reader that holds a tag asks only for what changed since, and then either gets the
 * rows changed and ids removed, or the whole table again.
 */
export type TableRead =
  | { kind: 'unchanged' }
  | { kind: 'whole'; rows: unknown[]; tag: string | null }
  | { kind: 'changes'; changed: unknown[]; removed: string[]; tag: string | null };

// The table version a tag names: the tag without its quotes (or weak marker).
const versionOf = (tag: string) => tag.replace(/^W\//, '').replace(/^"(.*)"$/, '$1');

// Fields that two tries of one row may differ in: the number the core gives a bill, and the
// moment each try was made.
const SET_AT_EACH_TRY = new Set(['billNumber', 'createdAt']);

/** The stored row is the one sent: every field the try sent, but those, is stored as sent. */
function isSameRow(stored: unknown, sent: Row): boolean {
  if (typeof stored !== 'object' || stored === null) return false;
  const held = stored as Record<string, unknown>;
  return Object.entries(sent).every(([field, value]) => SET_AT_EACH_TRY.has(field) || JSON.stringify(held[field]) === JSON.stringify(value));
}

const isIdList = (value: unknown): value is string[] => Array.isArray(value) && value.every((id) => typeof id === 'string');

export const dataApi = {
  /** Reads a table's rows, or only what changed since the version of `held`, the tag of the rows held. */
  async read(table: string, held?: string): Promise<TableRead> {
    const path = held === undefined ? tablePath(table) : `${tablePath(table)}?changedSince=${encodeURIComponent(versionOf(held))}`;
    const answer = await apiReadHeld<{ rows?: unknown; changed?: unknown; removed?: unknown }>(path, held);
    if (answer.unchanged) return { kind: 'unchanged' };
    const { data, etag: tag } = answer;
    // A list that is no list would break every screen that maps over it.
    if (Array.isArray(data.rows)) return { kind: 'whole', rows: data.rows, tag };
    if (held !== undefined && Array.isArray(data.changed) && isIdList(data.removed)) {
      return { kind: 'changes', changed: data.changed, removed: data.removed, tag };
    }
    throw new Error(BAD_ANSWER_MESSAGE);
  },

  async getSingleton<T extends object>(table: string): Promise<Partial<T>> {
    const { row } = await apiCall<{ row?: unknown }>(tablePath(table));
    return typeof row === 'object' && row !== null && !Array.isArray(row) ? (row as Partial<T>) : {};
  },

  /**
   * Stores a new row. The core refuses an id it already holds with 409: when the row stored
   * under it is this one (a try whose answer was lost), it is answered as stored (`existed`),
   * so that a retry of the same row under the same id is one row. Another row under that id
   * stays a refusal.
   */
  async create<T extends Row>(table: string, row: T): Promise<{ row: T; existed?: true }> {
    const result = await apiRequest<{ row: T }>(tablePath(table), { method: 'POST', body: JSON.stringify(row) });
    if (result.ok) return result.data;
    if (result.status === 409) {
      const held = await dataApi.read(table).catch(() => undefined);
      const found = held?.kind === 'whole' ? held.rows.find((stored) => (stored as Partial<Row> | null)?.id === row.id) : undefined;
      if (found !== undefined && isSameRow(found, row)) return { row: found as T, existed: true };
    }
    throw failureOf(result);
  },

  update<T extends Row>(table: string, row: T): Promise<{ row: T }> {
    return apiCall<{ row: T }>(tablePath(table), { method: 'PUT', body: JSON.stringify(row) });
  },

  setSingleton<T extends object>(table: string, value: T): Promise<{ row: T }> {
    return apiCall<{ row: T }>(tablePath(table), { method: 'PUT', body: JSON.stringify(value) });
  },

  async remove(table: string, id: string): Promise<{ ok: true }> {
    // encodeURIComponent leaves exactly A-Z a-z 0-9 - _ . ! ~ * ' ( ) unescaped.
    const path = `${tablePath(table)}?id=${encodeURIComponent(id)}`;
    return apiCall<{ ok: true }>(path, { method: 'DELETE' });
  },
};
