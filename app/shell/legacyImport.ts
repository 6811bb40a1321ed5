import { apiRequest, type ApiResult } from '../data/api';

// Where earlier versions kept these lists; the core copies them in once.
export const LEGACY_STORAGE_KEYS = {
  feedback: 'tressly-feedback',
  gallery_images: 'tressly-gallery',
  whatsapp_log: 'tressly-whatsapp-log',
} as const;

type LegacyTable = keyof typeof LEGACY_STORAGE_KEYS;

function readRaw(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function failure(result: ApiResult<unknown>): Error {
  const sentence = result.ok ? undefined : result.data.error;
  return new Error(sentence || `Request failed (${result.status})`);
}

const SILENT = { notifyUnauthorized: false } as const;

/**
 * Hands the old lists to the core once. The lists are read only while the core
 * has no marker, so a finished import never touches local storage again.
 * Answers the number of rows written.
 */
export async function importLegacyStorage(): Promise<number> {
  const state = await apiRequest<{ imported?: unknown }>('/api/legacy/import', {}, SILENT);
  if (!state.ok) throw failure(state);
  if (state.data.imported === true) return 0;

  const texts = Object.fromEntries(
    (Object.keys(LEGACY_STORAGE_KEYS) as LegacyTable[]).map((table) => [table, readRaw(LEGACY_STORAGE_KEYS[table])]),
  );
  const result = await apiRequest<{ imported?: unknown }>(
    '/api/legacy/import',
    { method: 'POST', body: JSON.stringify(texts) },
    SILENT,
  );
  if (!result.ok) throw failure(result);
  return typeof result.data.imported === 'number' ? result.data.imported : 0;
}
