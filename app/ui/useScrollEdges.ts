import { useEffect, useState, type RefObject } from 'react';

export interface ScrollEdges {
  /** Content is hidden above the visible part. */
  above: boolean;
  /** Content is hidden below the visible part. */
  below: boolean;
}

/** Whether a scrolling area hides content above or below, for a shadow that says so. */
export function useScrollEdges(ref: RefObject<HTMLElement | null>): ScrollEdges {
  const [edges, setEdges] = useState<ScrollEdges>({ above: false, below: false });
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () => {
      const above = element.scrollTop > 1;
      const below = element.scrollTop + element.clientHeight < element.scrollHeight - 1;
      setEdges((last) => (last.above === above && last.below === below ? last : { above, below }));
    };
    element.addEventListener('scroll', measure, { passive: true });
    // Test documents lay nothing out and offer no observer.
    if (typeof ResizeObserver === 'undefined') {
      measure();
      return () => element.removeEventListener('scroll', measure);
    }
    // The observer's first report, after the frame's layout, is the first reading: read here,
    // just after the shell is drawn, it forced a layout of the whole page.
    const resized = new ResizeObserver(measure);
    resized.observe(element);
    for (const child of Array.from(element.children)) resized.observe(child);
    return () => {
      resized.disconnect();
      element.removeEventListener('scroll', measure);
    };
  }, [ref]);
  return edges;
}
