import type { ModuleId } from '../auth/access';
import { lazyPage, type PageComponent } from './lazyPage';

export type AdminRouteId = ModuleId | 'admin';

// One row per page, a blank line apart, so that two pages' rows merge without a conflict.
// A built page: `billing: lazyPage(() => import('../pages/billing/BillingPage'), 'BillingPage'),`
export const ADMIN_ROUTES: Record<AdminRouteId, PageComponent> = {
  dashboard: lazyPage(() => import('../pages/reports/DashboardPage'), 'DashboardPage'),

  customers: lazyPage(() => import('../pages/customers/CustomersPage'), 'CustomersPage'),

  services: lazyPage(() => import('../pages/catalog/ServicesPage'), 'ServicesPage'),

  staff: lazyPage(() => import('../pages/catalog/StaffPage'), 'StaffPage'),

  appointments: lazyPage(() => import('../pages/bookings/AppointmentsPage'), 'AppointmentsPage'),

  billing: lazyPage(() => import('../pages/billing/BillingPage'), 'BillingPage'),

  inventory: lazyPage(() => import('../pages/inventory/InventoryPage'), 'InventoryPage'),

  expenses: lazyPage(() => import('../pages/expenses/ExpensesPage'), 'ExpensesPage'),

  payments: lazyPage(() => import('../pages/billing/PaymentsPage'), 'PaymentsPage'),

  offers: lazyPage(() => import('../pages/catalog/OffersPage'), 'OffersPage'),

  feedback: lazyPage(() => import('../pages/feedback/FeedbackPage'), 'FeedbackPage'),

  reports: lazyPage(() => import('../pages/reports/ReportsPage'), 'ReportsPage'),

  gallery: lazyPage(() => import('../pages/gallery/GalleryPage'), 'GalleryPage'),

  whatsapp: lazyPage(() => import('../messaging/WhatsAppLogPage'), 'WhatsAppLogPage'),

  settings: lazyPage(() => import('../pages/settings/SettingsPage'), 'SettingsPage'),

  admin: lazyPage(() => import('../pages/admin/AdminPage'), 'AdminPage'),
};
