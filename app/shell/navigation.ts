import {
  CalendarDays,
  ChartColumn,
  CreditCard,
  FileText,
  Gift,
  House,
  Images,
  MessageCircle,
  Package,
  Scissors,
  Settings,
  Star,
  UserCog,
  Users,
  Wallet,
  type LucideIcon,
} from 'lucide-react';
import type { ModuleId } from '../auth/access';

export const NAV_GROUPS = ['Run the day', 'Manage', 'Money & setup'] as const;
export type NavGroup = (typeof NAV_GROUPS)[number];

export interface NavItem {
  id: ModuleId;
  label: string;
  group: NavGroup;
  icon: LucideIcon;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { id: 'dashboard', label: 'Dashboard', group: 'Run the day', icon: House },
  { id: 'appointments', label: 'Book Appointments', group: 'Run the day', icon: CalendarDays },
  { id: 'billing', label: 'Billing / POS', group: 'Run the day', icon: FileText },
  { id: 'customers', label: 'Customers', group: 'Run the day', icon: Users },
  { id: 'staff', label: 'Staff / Stylists', group: 'Manage', icon: UserCog },
  { id: 'services', label: 'Services', group: 'Manage', icon: Scissors },
  { id: 'inventory', label: 'Inventory', group: 'Manage', icon: Package },
  { id: 'offers', label: 'Offers & Membership', group: 'Manage', icon: Gift },
  { id: 'gallery', label: 'Gallery', group: 'Manage', icon: Images },
  { id: 'feedback', label: 'Customer Feedback', group: 'Manage', icon: Star },
  { id: 'expenses', label: 'Expenses', group: 'Money & setup', icon: Wallet },
  { id: 'payments', label: 'Payments', group: 'Money & setup', icon: CreditCard },
  { id: 'reports', label: 'Reports & Analytics', group: 'Money & setup', icon: ChartColumn },
  { id: 'whatsapp', label: 'WhatsApp', group: 'Money & setup', icon: MessageCircle },
  { id: 'settings', label: 'Settings', group: 'Money & setup', icon: Settings },
];

export const ADMIN_ROUTE = 'admin';

/** The page shown for a requested route: itself when allowed (or "admin"), else the first allowed entry. */
export function pageShown(requested: string, isAllowed: (module: string) => boolean): string {
  if (requested === ADMIN_ROUTE || isAllowed(requested)) return requested;
  return NAV_ITEMS.find((item) => isAllowed(item.id))?.id ?? 'dashboard';
}

export function pageTitle(page: string): string {
  if (page === ADMIN_ROUTE) return 'Admin Panel';
  return NAV_ITEMS.find((item) => item.id === page)?.label ?? '';
}
