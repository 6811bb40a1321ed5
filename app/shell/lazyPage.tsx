import { lazy, type ComponentType } from 'react';

export type PageComponent = ComponentType<Record<string, never>>;

/**
 * A page loaded the first time it is opened, so that what it needs (the PDF writer,
 * the QR encoder) never weighs on the first screen.
 */
export function lazyPage<M, K extends keyof M>(load: () => Promise<M>, exportName: K): PageComponent {
  return lazy(async () => ({ default: (await load())[exportName] as PageComponent }));
}
