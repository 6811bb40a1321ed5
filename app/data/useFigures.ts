import { useEffect, useRef, useState } from 'react';
import { apiRequest } from './api';
import { DATA_CHANGED_EVENT } from './events';
import { currentToken } from './session';
import { onTableWritten } from './tableWrites';

export interface UseFiguresOptions {
  /** The tables the figures are worked out from: a change of any reads them again. */
  tables: readonly string[];
  /** Re-read period in milliseconds; absent or 0 means no polling. */
  pollMs?: number;
}

export interface FiguresState<T> {
  /** The last answer read, also while a newer path is being read; null until the first. */
  answer: T | null;
  /** The path `answer` was read from. */
  answerPath: string | null;
}

/**
 * Figures the core works out over whole tables, read from `path` and read again whenever
 * those tables may have changed: on focus, on a change of visibility, on a data-change
 * event or a stored write of one of them, and every `pollMs`. A refused or malformed answer
 * leaves the last one in place.
 */
export function useFigures<T>(path: string, decode: (value: unknown) => T | null, options: UseFiguresOptions): FiguresState<T> {
  const [state, setState] = useState<FiguresState<T>>({ answer: null, answerPath: null });
  const tablesKey = options.tables.join('\n');
  const pollMs = options.pollMs ?? 0;
  // Kept from the first render: a decoder is a module constant.
  const decodeRef = useRef(decode);

  useEffect(() => {
    let alive = true;
    let seq = 0;
    const tables = new Set(tablesKey.split('\n'));
    const read = async () => {
      const mine = ++seq;
      let answer: T | null = null;
      try {
        const result = await apiRequest<unknown>(path);
        if (result.ok) answer = decodeRef.current(result.data);
      } catch {
        answer = null;
      }
      // Only the newest read counts: an older answer may hold figures from before a write.
      if (alive && mine === seq && answer !== null) setState({ answer, answerPath: path });
    };
    const reread = () => void read();
    const onDataChanged = (event: Event) => {
      const detail: unknown = (event as CustomEvent<unknown>).detail;
      const table = typeof detail === 'object' && detail !== null ? (detail as { table?: unknown }).table : undefined;
      if (typeof table === 'string' && tables.has(table)) reread();
    };
    void read();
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
      alive = false;
      window.removeEventListener('focus', reread);
      document.removeEventListener('visibilitychange', reread);
      window.removeEventListener(DATA_CHANGED_EVENT, onDataChanged);
      stopWrites();
      if (timer !== undefined) window.clearInterval(timer);
    };
  }, [path, tablesKey, pollMs]);

  return state;
}
