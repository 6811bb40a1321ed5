import { CalendarDays, Gift, House, Images, Scissors, Star, UserCog, type LucideIcon } from 'lucide-react';

export type PortalPageId = 'dashboard' | 'services' | 'staff' | 'appointment' | 'offers' | 'gallery' | 'feedback' | 'bookings';

export const PORTAL_PAGES: readonly { id: Exclude<PortalPageId, 'bookings'>; label: string; icon: LucideIcon }[] = [
  { id: 'dashboard', label: 'Dashboard', icon: House },
  { id: 'services', label: 'Services', icon: Scissors },
  { id: 'staff', label: 'Staff / Stylists', icon: UserCog },
  { id: 'appointment', label: 'Book Appointment', icon: CalendarDays },
  { id: 'offers', label: 'Offers & Membership', icon: Gift },
  { id: 'gallery', label: 'Gallery', icon: Images },
  { id: 'feedback', label: 'Customer Feedback', icon: Star },
];

export const PORTAL_SUBTITLES: Record<PortalPageId, string> = {
  dashboard: 'Browse services, meet the team, and book your visit',
  services: 'Everything we offer, at a glance',
  staff: 'Meet the stylists behind the chair',
  appointment: 'Pick a service, a slot and a stylist',
  offers: 'Plans, packages and running offers',
  gallery: 'Before and after work from the salon',
  feedback: 'Tell us how your visit went',
  bookings: 'Appointments booked so far',
};

export function portalTitle(page: PortalPageId): string {
  if (page === 'bookings') return 'Appointments Booked';
  return PORTAL_PAGES.find((entry) => entry.id === page)?.label ?? '';
}
