import { ArrowLeft, Menu, Store } from 'lucide-react';
import { useState } from 'react';
import { useShopStatus } from '../../data/providers/ShopStatusProvider';
import { BookingWizard } from '../bookings/BookingWizard';
import { PortalFeedback } from '../feedback/PortalFeedback';
import { PortalGallery } from '../gallery/PortalGallery';
import { PortalBookingsTable } from './PortalBookingsTable';
import { PortalHome } from './PortalHome';
import { PortalOffers } from './PortalOffers';
import { PortalServices } from './PortalServices';
import { PortalStaff } from './PortalStaff';
import { PORTAL_SUBTITLES, portalTitle, type PortalPageId } from './portalPages';
import { PortalSidebar } from './PortalSidebar';
import { StaffStatusSummary } from './StaffStatusSummary';

function ClosedNotice() {
  return (
    <div className="flex min-h-[50vh] flex-col items-center justify-center gap-3 text-center">
      <span className="flex h-14 w-14 items-center justify-center rounded-2xl bg-critical-soft text-critical">
        <Store size={24} aria-hidden="true" />
      </span>
      <h2 className="text-lg font-semibold text-text-primary">We’re closed right now</h2>
      <p className="max-w-sm text-sm text-text-muted">
        New bookings are paused while the salon is closed. Please check back once we’re open again.
      </p>
    </div>
  );
}

function PortalPage({ page, onNavigate }: { page: PortalPageId; onNavigate: (page: PortalPageId) => void }) {
  const { isOpen } = useShopStatus();
  switch (page) {
    case 'dashboard':
      return <PortalHome onNavigate={onNavigate} />;
    case 'services':
      return <PortalServices />;
    case 'staff':
      return <PortalStaff />;
    case 'offers':
      return <PortalOffers />;
    case 'appointment':
      return isOpen ? <BookingWizard /> : <ClosedNotice />;
    case 'gallery':
      return <PortalGallery />;
    case 'feedback':
      return <PortalFeedback />;
    case 'bookings':
      return <PortalBookingsTable />;
  }
}

export function CustomerPortal({ onExit }: { onExit: () => void }) {
  const { isOpen } = useShopStatus();
  const [page, setPage] = useState<PortalPageId>('dashboard');
  const [drawer, setDrawer] = useState(false);
  const today = new Date().toLocaleDateString('en-IN', { weekday: 'long', day: 'numeric', month: 'long' });
  return (
    <div className="min-h-screen p-0 lg:p-4">
      <div className="mx-auto flex min-h-[max(760px,100vh)] max-w-[1600px] overflow-hidden border border-border bg-surface-alt lg:min-h-[760px] lg:rounded-2xl">
        <PortalSidebar isOpen={drawer} onClose={() => setDrawer(false)} active={page} onNavigate={setPage} />
        <div className="flex min-w-0 flex-1 flex-col">
          <header className="flex items-center gap-2 border-b border-border px-4 py-3">
            <button
              type="button"
              aria-label="Open navigation"
              onClick={() => setDrawer(true)}
              className="rounded-lg p-2 text-text-secondary hover:bg-overlay lg:hidden"
            >
              <Menu size={18} aria-hidden="true" />
            </button>
            <button
              type="button"
              aria-label="Back to entry screen"
              onClick={onExit}
              className="hidden rounded-lg p-2 text-text-secondary hover:bg-overlay sm:block"
            >
              <ArrowLeft size={18} aria-hidden="true" />
            </button>
            <div className="min-w-0 flex-1">
              <h1 className="truncate text-lg font-semibold text-text-primary">{portalTitle(page)}</h1>
              <p className="hidden truncate text-xs text-text-muted sm:block">
                {today} · {PORTAL_SUBTITLES[page]}
              </p>
            </div>
            <span
              className={`hidden items-center gap-1.5 rounded-full px-3 py-1 text-xs font-medium md:flex ${
                isOpen ? 'bg-good-soft text-good' : 'bg-critical-soft text-critical'
              }`}
            >
              <span aria-hidden="true" className={`h-[7px] w-[7px] rounded-full ${isOpen ? 'bg-open-dot' : 'bg-critical'}`} />
              {isOpen ? 'Shop Open' : 'Shop Closed'}
            </span>
            <button type="button" onClick={onExit} className="rounded-lg px-3 py-2 text-sm text-text-secondary hover:bg-overlay">
              Logout
            </button>
          </header>
          <main id="customer-dashboard" className="grid min-w-0 content-start gap-4 p-4">
            <StaffStatusSummary />
            {!isOpen && (
              <p className="flex items-center gap-2 rounded-xl border border-critical/40 bg-critical-soft px-4 py-3 text-sm text-critical">
                <Store size={16} aria-hidden="true" />
                We’re currently closed. You can browse services and offers, but new bookings are paused until we reopen.
              </p>
            )}
            <PortalPage page={page} onNavigate={setPage} />
          </main>
        </div>
      </div>
    </div>
  );
}
