import { DATA_CHANGED_EVENT } from './events';
import { currentToken } from './session';
import { onTableWritten } from './tableWrites';

/**
 * Calls `reread` whenever rows of `tables` may have changed behind what a screen holds: on
 * focus, on a change of visibility, on a data-change event or a stored write of one of them,
 * and every `pollMs` while someone is signed in (never when 0). Answers the way to stop.
 */
export function followTables(tables: ReadonlySet<string>, pollMs: number, reread: () => void): () => void {
  const onDataChanged = (event: Event) => {
    const detail: unknown = (event as CustomEvent<unknown>).detail;
    const table = typeof detail === 'object' && detail !== null ? (detail as { table?: unknown }).table : undefined;
    if (typeof table === 'string' && tables.has(table)) reread();
  };
  window.addEventListener('focus', reread);
  document.addEventListener('visibilitychange', reread);
  window.addEventListener(DATA_CHANGED_EVENT, onDataChanged);
  const stopWrites = onTableWritten((table) => {
    if (tables.has(table)) reread();
  });
  const timer =
    pollMs > 0
      ? window.setInterval(() => {
          if (currentToken() !== null) reread();
        }, pollMs)
      : undefined;
  return () => {
    window.removeEventListener('focus', reread);
    document.removeEventListener('visibilitychange', reread);
    window.removeEventListener(DATA_CHANGED_EVENT, onDataChanged);
    stopWrites();
    if (timer !== undefined) window.clearInterval(timer);
  };
}
