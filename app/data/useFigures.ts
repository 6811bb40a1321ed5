import { useEffect, useRef, useState } from 'react';
import { apiRequest } from './api';
import { followTables } from './followTables';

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

/** The answer at `path` as `decode` reads it; null when refused, malformed or not answered. */
export async function readAnswer<T>(path: string, decode: (value: unknown) => T | null): Promise<T | null> {
  try {
    const result = await apiRequest<unknown>(path);
    return result.ok ? decode(result.data) : null;
  } catch {
    return null;
  }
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
      const answer = await readAnswer(path, decodeRef.current);
      // Only the newest read counts: an older answer may hold figures from before a write.
      if (alive && mine === seq && answer !== null) setState({ answer, answerPath: path });
    };
    void read();
    const stop = followTables(tables, () => void read(), { pollMs });
    return () => {
      alive = false;
      stop();
    };
  }, [path, tablesKey, pollMs]);

  return state;
}
