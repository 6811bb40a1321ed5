import { useCallback, useEffect, useRef, useState } from 'react';
import { dataApi } from './dataApi';

export type SingletonSetter<T> = (next: T | ((current: T) => T)) => void;

/** One singleton record, read once when created and written whole. Failures are dropped. */
export function useSingleton<T extends object>(
  table: string,
  initial: T,
): [T, SingletonSetter<T>, { loading: boolean }] {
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

  const set = useCallback<SingletonSetter<T>>(
    (next) => {
      const resolved = typeof next === 'function' ? (next as (current: T) => T)(valueRef.current) : next;
      valueRef.current = resolved;
      sets.current += 1;
      setValue(resolved);
      dataApi.setSingleton(table, resolved).catch(() => undefined);
    },
    [table],
  );

  return [value, set, { loading }];
}
