import { useLayoutEffect, type RefObject } from 'react';

const PINNED = '(min-width: 1024px)';

/**
 * Keeps a pinned side bar between its top edge and the window's foot, less `margin`, so
 * that its foot stays in view whatever stands above the frame (a banner pushes it down
 * until the page scrolls). Below 1,024 px the bar is a drawer and keeps its own height.
 */
export function useWindowFit(ref: RefObject<HTMLElement | null>, margin: number): void {
  useLayoutEffect(() => {
    const element = ref.current;
    // Test documents lay nothing out and offer neither.
    if (!element || typeof window.matchMedia !== 'function' || typeof ResizeObserver === 'undefined') return;
    const media = window.matchMedia(PINNED);
    const fit = () => {
      if (!media.matches) {
        element.style.height = '';
        return;
      }
      // Never above the pinned place: at the page's foot the bar rides up with the frame.
      const top = Math.max(element.getBoundingClientRect().top, margin);
      element.style.height = `${Math.max(0, window.innerHeight - top - margin)}px`;
    };
    // The observer's first report comes after the frame's layout and before its paint, so the
    // first fit costs no layout of its own (a read here forced one while the shell was drawn).
    const resized = new ResizeObserver(fit);
    resized.observe(document.body);
    window.addEventListener('scroll', fit, { passive: true });
    window.addEventListener('resize', fit);
    media.addEventListener('change', fit);
    return () => {
      resized.disconnect();
      window.removeEventListener('scroll', fit);
      window.removeEventListener('resize', fit);
      media.removeEventListener('change', fit);
      element.style.height = '';
    };
  }, [ref, margin]);
}
