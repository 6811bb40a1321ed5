import { useEffect, useRef, useState } from 'react';

const STEP = 60;

/**
 * Shows a long list a screenful at a time: the first rows at once and the next
 * ones as the end comes into view, so that tens of thousands of bills neither
 * slow the page down nor hide behind paging.
 */
export function useGrowingList<T>(rows: readonly T[], step = STEP) {
  const [shown, setShown] = useState(step);
  const visible = rows.length > shown ? rows.slice(0, shown) : rows;
  const more = rows.length > shown;
  return { visible, more, shown, showMore: () => setShown((count) => count + step) };
}

/** Asks for more rows when it scrolls into view; a button does the same from the keyboard. */
export function MoreOnScroll({ onMore, label, shown }: { onMore: () => void; label: string; shown: number }) {
  const sentinel = useRef<HTMLButtonElement>(null);
  const latest = useRef(onMore);
  useEffect(() => {
    latest.current = onMore;
  });
  useEffect(() => {
    const element = sentinel.current;
    if (!element || typeof IntersectionObserver === 'undefined') return undefined;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) latest.current();
    }, { rootMargin: '400px' });
    observer.observe(element);
    // Observed afresh after each growth: a sentinel still in view asks again.
    return () => observer.disconnect();
  }, [shown]);
  return (
    <button
      ref={sentinel}
      type="button"
      onClick={onMore}
      className="mx-auto block rounded-lg px-3 py-2 text-sm text-text-muted hover:bg-overlay"
    >
      {label}
    </button>
  );
}
