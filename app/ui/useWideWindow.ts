import { useSyncExternalStore } from 'react';

const WIDE = '(min-width: 640px)';

function media(): MediaQueryList | null {
  return typeof window.matchMedia === 'function' ? window.matchMedia(WIDE) : null;
}

function subscribe(onChange: () => void): () => void {
  const list = media();
  list?.addEventListener('change', onChange);
  return () => list?.removeEventListener('change', onChange);
}

/** Whether the window is at least 640 px wide, where tables are tables rather than cards. */
export function useWideWindow(): boolean {
  return useSyncExternalStore(subscribe, () => media()?.matches ?? true);
}
