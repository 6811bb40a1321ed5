import { useCallback, useState } from 'react';

/**
 * Whether the element handed to `place` (as its ref) is at least `min` pixels wide, followed as it resizes.
 * Taken as wide until it is measured (and where nothing can measure it).
 */
export function useWidthAtLeast(min: number): [place: (element: HTMLElement | null) => void, wide: boolean] {
  const [wide, setWide] = useState(true);
  const ref = useCallback(
    (element: HTMLElement | null) => {
      if (!element || typeof ResizeObserver === 'undefined') return undefined;
      const read = () => {
        const width = element.clientWidth;
        if (width > 0) setWide(width >= min);
      };
      // Read at the observer's first report, after the frame's layout: a read here would force
      // a layout of the page while it is drawn.
      const observer = new ResizeObserver(read);
      observer.observe(element);
      return () => observer.disconnect();
    },
    [min],
  );
  return [ref, wide];
}
