import { useWindowVirtualizer, type Range, type VirtualItem, type Virtualizer } from '@tanstack/react-virtual';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { flushSync } from 'react-dom';
import { whenIdle } from './whenIdle';

/** Rows drawn past each edge of the window, so a short scroll or a Tab never meets a gap. */
const OVERSCAN = 10;
/** How long the rows past the bottom edge may wait for an idle moment after the list is drawn. */
const OVERSCAN_WAIT_MS = 200;

export interface RowsInView {
  /** Put on the element that holds the rows: where it starts on the page decides what is in view. */
  place: (element: HTMLElement | null) => void;
  /** The rows to draw now, each with its index in the whole list. */
  items: readonly VirtualItem[];
  /** Room to leave above and below the drawn rows, in pixels, so the list keeps its full height. */
  before: number;
  after: number;
  /** Put on each drawn row (with `data-index`), so its real height replaces the estimate. */
  measure: (element: Element | null) => void;
}

// Cards below 640 px stand apart by a margin, which is part of the room a row takes.
function heightWithMargins(element: Element): number {
  const style = getComputedStyle(element);
  return element.getBoundingClientRect().height + (parseFloat(style.marginTop) || 0) + (parseFloat(style.marginBottom) || 0);
}

/**
 * A row's height for the virtualizer. A row just put in the page keeps the height it had (or
 * the estimate) until its resize observer reports, after the frame's layout: reading it at once
 * forced a layout of the whole page inside the drawing, once per batch of new rows, which was
 * the longest part of opening a page with a long list on a slow PC.
 */
function rowHeight(estimate: number) {
  return (element: Element, entry: ResizeObserverEntry | undefined, instance: Virtualizer<Window, Element>): number => {
    if (entry || typeof ResizeObserver === 'undefined') return heightWithMargins(element);
    const key = instance.options.getItemKey(instance.indexFromElement(element));
    return instance.itemSizeCache.get(key) ?? estimate;
  };
}

/**
 * The rows of a long list that are in or near the window, which scrolls the page: every row
 * stays one scroll (or one Tab) away while a list of tens of thousands puts only a few dozen
 * into the page.
 */
export function useRowsInView(count: number, estimate: number): RowsInView {
  // Unknown until the holder is placed: every row's place depends on it, and working out the
  // places of tens of thousands of rows twice (before and after) would double the first draw.
  const [top, setTop] = useState<number | null>(null);
  // The first frame draws no rows past the window's bottom edge: they cannot be seen yet, and
  // on a page opened with its list below the fold they were most of its first drawing. They
  // follow in the first idle moment, before a scroll or a Tab can reach them.
  const [ahead, setAhead] = useState(0);
  useEffect(() => whenIdle(() => setAhead(OVERSCAN), OVERSCAN_WAIT_MS), []);
  const rangeExtractor = useCallback(
    ({ startIndex, endIndex, overscan, count: rows }: Range) => {
      const first = Math.max(startIndex - overscan, 0);
      const last = Math.min(endIndex + ahead, rows - 1);
      return Array.from({ length: Math.max(last - first + 1, 0) }, (_, offset) => first + offset);
    },
    [ahead],
  );

  // Where the list starts moves when what is above it changes (figures loading, a form
  // opening), and the page's height changes with it: it is read again each time.
  const place = useCallback((element: HTMLElement | null) => {
    if (!element) return undefined;
    const read = () => setTop(Math.round(element.getBoundingClientRect().top + window.scrollY));
    if (typeof ResizeObserver === 'undefined') {
      read();
      return undefined;
    }
    const readNow = () => flushSync(read);
    // Read at the observer's reports, which come after the frame's layout and before its paint:
    // reading at once forced a layout of the whole new page inside its drawing, the longest part
    // of an opening on a slow PC. The rows are drawn there and then, so they are in that paint.
    const observer = new ResizeObserver(readNow);
    observer.observe(document.body);
    return () => observer.disconnect();
  }, []);

  const virtualizer = useWindowVirtualizer({
    count,
    estimateSize: () => estimate,
    overscan: OVERSCAN,
    rangeExtractor,
    enabled: top !== null,
    scrollMargin: top ?? 0,
    // The window's size is known before the list is: its rows are drawn as soon as the holder
    // is placed, before the first paint, not once an effect has read the size.
    initialRect: { width: window.innerWidth, height: window.innerHeight },
    measureElement: useMemo(() => rowHeight(estimate), [estimate]),
  });

  const items = virtualizer.getVirtualItems();
  const total = virtualizer.getTotalSize();
  const first = items[0];
  const last = items[items.length - 1];
  const margin = top ?? 0;
  const before = first ? Math.max(0, first.start - margin) : 0;
  const after = last ? Math.max(0, total - (last.end - margin)) : 0;

  return { place, items, before, after, measure: virtualizer.measureElement };
}
