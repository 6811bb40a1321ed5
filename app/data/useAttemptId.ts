import { useState } from 'react';
import { useLatest } from '../ui/useLatest';
import { newRowId } from './ids';

export interface AttemptId {
  /** The id of the row the form is making, made at the first try. */
  current: () => string;
  /** The row is stored (or the form given up): the next row gets a new id. */
  renew: () => void;
  /** A form brought back after a refusal or a lost answer: its retry is sent under `id` again. */
  keep: (id: string) => void;
}

/**
 * The id of the row a form is making: the same for every try until `renew`, so that a try
 * whose answer was lost and the retry after it store one row.
 */
export function useAttemptId(prefix: string, rows: readonly { id: string }[]): AttemptId {
  const latest = useLatest(rows);
  const [attempt] = useState(() => {
    let held: string | null = null;
    return {
      current: () => (held ??= newRowId(prefix, (candidate) => latest.current.some((row) => row.id === candidate))),
      renew: () => {
        held = null;
      },
      keep: (id: string) => {
        held = id;
      },
    };
  });
  return attempt;
}
