import { lazy, type ComponentType } from 'react';
import type { ModuleId } from '../auth/access';
import { EmptyState } from '../ui';
import { NAV_ITEMS } from './navigation';

export type PageComponent = ComponentType<Record<string, never>>;

/**
 * A page loaded the first time it is opened, so that what it needs (the PDF writer,
 * the QR encoder) never weighs on the first screen.
 */
export function lazyPage<M, K extends keyof M>(load: () => Promise<M>, exportName: K): PageComponent {
  return lazy(async () => ({ default: (await load())[exportName] as PageComponent }));
}

/** Stands in for a page that is still being built. */
export function onTheWay(id: ModuleId): PageComponent {
  const item = NAV_ITEMS.find((entry) => entry.id === id);
  if (!item) throw new Error(`No navigation entry for ${id}`);
  const { icon, label } = item;
  function PendingPage() {
    return <EmptyState icon={icon} title={label} description="This page is on its way." />;
  }
  return PendingPage;
}
