import { getDataMode } from '../data/api';
import { requestPersistentStorage } from '../platform/persistentStorage';
import { importLegacyStorage } from './legacyImport';

export const DEMO_CLEARED_KEY = 'tressly-demo-data-cleared-v1';
const OBSOLETE_DEMO_KEYS = ['tressly-appointments', 'tressly-bills'];

/** Removes the demo lists of early versions, once per profile. Never fails. */
export function clearDemoData(): void {
  try {
    const storage = window.localStorage;
    if (storage.getItem(DEMO_CLEARED_KEY)) return;
    for (const key of OBSOLETE_DEMO_KEYS) storage.removeItem(key);
    storage.setItem(DEMO_CLEARED_KEY, '1');
  } catch {
    // tried again at the next start
  }
}

/** Start-up work before the first screen; failures are logged and start-up goes on. */
export async function bootstrap(): Promise<void> {
  if (getDataMode() !== 'device') return;
  await requestPersistentStorage();
  try {
    await importLegacyStorage();
  } catch (error) {
    console.error('[bootstrap] legacy import failed', error);
  }
}
