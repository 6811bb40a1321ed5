import { DATA_CHANGED_EVENT } from './events';
import { currentToken } from './session';
import { onTableWritten } from './tableWrites';

export interface FollowOptions {
  /** Re-read period in milliseconds; 0 means no polling. */
  pollMs: number;
  /** Whether a poll may read now; by default while someone is signed in. */
  mayPoll?: () => boolean;
  /**
   * Also after each stored write of this page to one of the tables: what holds no rows of its
   * own learns of them no other way. A table's own list applies its writes itself.
   */
  followWrites?: boolean;
}

const signedIn = () => currentToken() !== null;

/**
 * Calls `reread` whenever rows of `tables` may have changed behind what a screen holds: on
 * focus, on a change of visibility, on a data-change event of one of them, and every `pollMs`
 * while a poll may read. Answers the way to stop.
 */
export function followTables(
  tables: ReadonlySet<string>,
  reread: () => void,
  { pollMs, mayPoll = signedIn, followWrites = true }: FollowOptions,
): () => void {
  const onDataChanged = (event: Event) => {
    const detail: unknown = (event as CustomEvent<unknown>).detail;
    const table = typeof detail === 'object' && detail !== null ? (detail as { table?: unknown }).table : undefined;
    if (typeof table === 'string' && tables.has(table)) reread();
  };
  window.addEventListener('focus', reread);
  document.addEventListener('visibilitychange', reread);
  window.addEventListener(DATA_CHANGED_EVENT, onDataChanged);
  const stopWrites = followWrites
    ? onTableWritten((table) => {
        if (tables.has(table)) reread();
      })
    : undefined;
  const timer =
    pollMs > 0
      ? window.setInterval(() => {
          if (mayPoll()) reread();
        }, pollMs)
      : undefined;
  return () => {
    window.removeEventListener('focus', reread);
    document.removeEventListener('visibilitychange', reread);
    window.removeEventListener(DATA_CHANGED_EVENT, onDataChanged);
    stopWrites?.();
    if (timer !== undefined) window.clearInterval(timer);
  };
}
