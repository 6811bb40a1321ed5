import type { ComponentType } from 'react';
import type { ModuleId } from '../auth/access';
import { AdminPage } from '../pages/admin/AdminPage';
import { SettingsPage } from '../pages/settings/SettingsPage';
import { EmptyState } from './EmptyState';
import { NAV_ITEMS } from './navigation';

export type AdminRouteId = ModuleId | 'admin';

// Stands in for a page that is still being built.
function pending(id: ModuleId): ComponentType {
  const item = NAV_ITEMS.find((entry) => entry.id === id);
  if (!item) throw new Error(`No navigation entry for ${id}`);
  const { icon, label } = item;
  function PendingPage() {
    return <EmptyState icon={icon} title={label} description="This page is on its way." />;
  }
  return PendingPage;
}

/** Admin route id to its page; every page takes no properties. */
export const ADMIN_ROUTES: Record<AdminRouteId, ComponentType> = {
  dashboard: pending('dashboard'),
  customers: pending('customers'),
  services: pending('services'),
  staff: pending('staff'),
  appointments: pending('appointments'),
  billing: pending('billing'),
  inventory: pending('inventory'),
  expenses: pending('expenses'),
  payments: pending('payments'),
  offers: pending('offers'),
  feedback: pending('feedback'),
  reports: pending('reports'),
  gallery: pending('gallery'),
  whatsapp: pending('whatsapp'),
  settings: SettingsPage,
  admin: AdminPage,
};
