import { createElement, lazy, type ComponentType } from 'react';
import { whenIdle } from '../ui/whenIdle';

export type PageComponent = ComponentType<Record<string, never>> & {
  /** Fetches the page's module ahead of its first opening. */
  preload?: () => Promise<unknown>;
};

/**
 * A page loaded the first time it is opened, or earlier through `preload`, so that what it
 * needs (the PDF writer, the QR encoder) never weighs on the first screen. A page whose
 * module is already here draws at once, without passing through a loading state.
 */
export function lazyPage<M, K extends keyof M>(load: () => Promise<M>, exportName: K): PageComponent {
  let loaded: PageComponent | null = null;
  let loading: Promise<{ default: PageComponent }> | null = null;
  const fetchPage = () => {
    loading ??= load().then((module) => {
      loaded = module[exportName] as PageComponent;
      return { default: loaded };
    });
    // A module that failed to arrive is asked for again at the next opening.
    loading.catch(() => {
      loading = null;
    });
    return loading;
  };
  const Waiting = lazy(fetchPage);
  function Page(props: Record<string, never>) {
    return createElement(loaded ?? Waiting, props);
  }
  Page.preload = fetchPage;
  return Page;
}

/**
 * Fetches every page's module once the first screen has been drawn, one page per idle moment:
 * asked for all at once, their module links and their parsing made one long task on a slow PC.
 */
export function preloadPages(pages: readonly PageComponent[]): () => void {
  let stopped = false;
  let cancelIdle = () => {};
  const next = (from: number) => {
    const page = pages[from];
    if (stopped || !page) return;
    cancelIdle = whenIdle(() => {
      void page.preload?.().catch(() => undefined);
      next(from + 1);
    });
  };
  // After the next frame, so that the first screen is drawn before any page module is parsed.
  const frame = requestAnimationFrame(() => next(0));
  return () => {
    stopped = true;
    cancelAnimationFrame(frame);
    cancelIdle();
  };
}
