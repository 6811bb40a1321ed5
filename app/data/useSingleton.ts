import { useCallback, useEffect, useRef, useState } from 'react';
import { dataApi } from './dataApi';
import { messageOf } from './errors';

export type SingletonSetter<T> = (next: T | ((current: T) => T)) => void;

/** How a write ended, for the few callers that must tell the user about a refusal. */
export type SaveOutcome = { ok: true } | { ok: false; error: string };

export interface SingletonState<T> {
  loading: boolean;
  /** `set`, answering how the write ended; never rejects. */
  save: (next: T | ((current: T) => T)) => Promise<SaveOutcome>;
}

/** One singleton record, read once when created and written whole. A refused write keeps the new value. */
export function useSingleton<T extends object>(
  table: string,
  initial: T,
): [T, SingletonSetter<T>, SingletonState<T>] {
  const [value, setValue] = useState<T>(initial);
  const [loading, setLoading] = useState(true);
  const valueRef = useRef<T>(initial);
  const sets = useRef(0);

  useEffect(() => {
    let live = true;
    const setsBefore = sets.current;
    dataApi
      .getSingleton<T>(table)
      .then(
        (stored) => {
          // A value set while the read was under way is newer than what it found.
          if (!live || sets.current !== setsBefore) return;
          valueRef.current = { ...valueRef.current, ...stored };
          setValue(valueRef.current);
        },
        () => undefined,
      )
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
  }, [table]);

  const save = useCallback<SingletonState<T>['save']>(
    (next) => {
      const resolved = typeof next === 'function' ? (next as (current: T) => T)(valueRef.current) : next;
      valueRef.current = resolved;
      sets.current += 1;
      setValue(resolved);
      return dataApi.setSingleton(table, resolved).then(
        (): SaveOutcome => ({ ok: true }),
        (failure: unknown): SaveOutcome => ({ ok: false, error: messageOf(failure) }),
      );
    },
    [table],
  );
  const set = useCallback<SingletonSetter<T>>((next) => void save(next), [save]);

  return [value, set, { loading, save }];
}
