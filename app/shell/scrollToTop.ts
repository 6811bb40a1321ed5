import { useEffect } from 'react';

/** Each new `key` (a page, a screen of the entry gate) starts at the top instead of the last one's offset. */
export function useScrollToTop(key: string) {
  useEffect(() => {
    document.documentElement.scrollTop = 0;
    document.body.scrollTop = 0;
  }, [key]);
}
