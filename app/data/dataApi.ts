import { apiCall, BAD_ANSWER_MESSAGE } from './api';

export interface Row {
  id: string;
}

const tablePath = (table: string) => `/api/data/${table}`;

export const dataApi = {
  async list<T extends Row>(table: string): Promise<T[]> {
    const { rows } = await apiCall<{ rows?: unknown }>(tablePath(table));
    // A list that is no list would break every screen that maps over it.
    if (!Array.isArray(rows)) throw new Error(BAD_ANSWER_MESSAGE);
    return rows as T[];
  },

  async getSingleton<T extends object>(table: string): Promise<Partial<T>> {
    const { row } = await apiCall<{ row?: unknown }>(tablePath(table));
    return typeof row === 'object' && row !== null && !Array.isArray(row) ? (row as Partial<T>) : {};
  },

  create<T extends Row>(table: string, row: T): Promise<{ row: T }> {
    return apiCall<{ row: T }>(tablePath(table), { method: 'POST', body: JSON.stringify(row) });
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
