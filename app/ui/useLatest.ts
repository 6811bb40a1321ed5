import { useLayoutEffect, useRef, type RefObject } from 'react';

/**
 * A ref that holds what the last render passed, so that a handler made once can still
 * reach the latest props and data without being made anew (and re-rendering what holds it).
 */
export function useLatest<T>(value: T): RefObject<T> {
  const latest = useRef(value);
  useLayoutEffect(() => {
    latest.current = value;
  });
  return latest;
}
