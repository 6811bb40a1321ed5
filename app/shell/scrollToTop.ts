import { useEffect } from 'react';

/** Each new `key` (a page, a screen of the entry gate) starts at the top instead of the last one's offset. */
export function useScrollToTop(key: string) {
  useEffect(() => {
    // Setting an offset lays the page out first. In the next frame's callbacks, before its
    // paint, that is the layout the frame does anyway; here, just after a page is drawn, it was
    // a layout of its own in the drawing's task.
    const frame = requestAnimationFrame(() => {
      document.documentElement.scrollTop = 0;
      document.body.scrollTop = 0;
    });
    return () => cancelAnimationFrame(frame);
  }, [key]);
}
