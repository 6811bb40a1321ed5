import { CalendarDays, Gift, Scissors, Sparkles, UserCog } from 'lucide-react';
import { useUsers } from '../../auth/UsersProvider';
import { useAppointments } from '../../data/providers/AppointmentsProvider';
import { useCatalog } from '../../data/providers/CatalogProvider';
import { useSettings } from '../../data/providers/SettingsProvider';
import { useShopStatus } from '../../data/providers/ShopStatusProvider';
import { Button, figureOr } from '../../ui';
import type { PortalPageId } from './portalPages';
import { usePortalBookings } from './usePortalBookings';

export function PortalHome({ onNavigate }: { onNavigate: (page: PortalPageId) => void }) {
  const { settings } = useSettings();
  const { isOpen } = useShopStatus();
  const { services, staff, offers, servicesLoaded, staffLoaded, offersLoaded } = useCatalog();
  const { currentUser } = useUsers();
  const { appointmentsLoaded } = useAppointments();
  const bookings = usePortalBookings();
  // Without a session the portal shows no bookings at all, so there is nothing to wait for.
  const bookingsRead = !currentUser || appointmentsLoaded;
  const tiles = [
    { icon: CalendarDays, count: figureOr(bookingsRead, String(bookings.length)), label: 'Appointments booked', page: 'bookings' },
    { icon: Scissors, count: figureOr(servicesLoaded, String(services.length)), label: 'Services available', page: 'services' },
    { icon: UserCog, count: figureOr(staffLoaded, String(staff.length)), label: 'Stylists on our team', page: 'staff' },
    { icon: Gift, count: figureOr(offersLoaded, String(offers.length)), label: 'Active offers', page: 'offers' },
  ] as const;
  return (
    <div className="grid gap-4">
      <section className="relative overflow-hidden rounded-2xl border border-border bg-surface p-6">
        <span aria-hidden="true" className="absolute -right-10 -top-10 h-40 w-40 rounded-full bg-gold-soft" />
        <span
          className={`relative inline-flex items-center gap-1.5 rounded-full px-3 py-1 text-xs font-medium ${
            isOpen ? 'bg-gold-soft text-gold-bright' : 'bg-critical-soft text-critical'
          }`}
        >
          <Sparkles size={14} aria-hidden="true" />
          {isOpen ? 'Book in minutes' : 'Currently closed'}
        </span>
        <h2 className="relative mt-3 text-2xl font-semibold text-text-primary">Welcome to {settings.salonName}</h2>
        <p className="relative mt-1 text-sm text-text-muted">Browse our services, meet the team, and book your next appointment.</p>
        <Button variant="gold" className="relative mt-4" onClick={() => onNavigate('appointment')}>
          {isOpen ? 'Book Now' : 'View booking status'}
        </Button>
      </section>
      <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-4">
        {tiles.map(({ icon: Icon, count, label, page }) => (
          <button
            key={page}
            type="button"
            onClick={() => onNavigate(page)}
            className="flex items-center gap-3 rounded-2xl border border-border bg-surface p-4 text-left hover:border-gold"
          >
            <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-gold-soft text-gold-bright">
              <Icon size={20} aria-hidden="true" />
            </span>
            <span>
              <span className="block text-2xl font-semibold text-text-primary">{count}</span>
              <span className="block text-sm text-text-muted">{label}</span>
            </span>
          </button>
        ))}
      </div>
    </div>
  );
}
