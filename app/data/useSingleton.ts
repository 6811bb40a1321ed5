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

export interface SingletonOptions {
  /** A refused write puts the value last stored back in memory; otherwise the new value stays. */
  revertOnRefusal?: boolean;
}

/** One singleton record, read once when created and written whole. */
export function useSingleton<T extends object>(
  table: string,
  initial: T,
  { revertOnRefusal = false }: SingletonOptions = {},
): [T, SingletonSetter<T>, SingletonState<T>] {
  const [value, setValue] = useState<T>(initial);
  const [loading, setLoading] = useState(true);
  const valueRef = useRef<T>(initial);
  // What the store holds as far as this page knows: the value read, then each value it took.
  const storedRef = useRef<T>(initial);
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
          storedRef.current = valueRef.current;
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
      const mine = ++sets.current;
      setValue(resolved);
      return dataApi.setSingleton(table, resolved).then(
        (): SaveOutcome => {
          storedRef.current = resolved;
          return { ok: true };
        },
        (failure: unknown): SaveOutcome => {
          // Only while no newer value was set since: that one has its own answer coming.
          if (revertOnRefusal && mine === sets.current) {
            valueRef.current = storedRef.current;
            setValue(storedRef.current);
          }
          return { ok: false, error: messageOf(failure) };
        },
      );
    },
    [table, revertOnRefusal],
  );
  const set = useCallback<SingletonSetter<T>>((next) => void save(next), [save]);

  return [value, set, { loading, save }];
}
