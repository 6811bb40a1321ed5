import { X } from 'lucide-react';
import { useRef } from 'react';
import { useSettings } from '../../data/providers/SettingsProvider';
import { useShopStatus } from '../../data/providers/ShopStatusProvider';
import { cx, useFocusTrap } from '../../ui';
import { PORTAL_PAGES, type PortalPageId } from './portalPages';

export interface PortalSidebarProps {
  isOpen: boolean;
  onClose: () => void;
  active: PortalPageId;
  onNavigate: (page: PortalPageId) => void;
}

export function PortalSidebar({ isOpen, onClose, active, onNavigate }: PortalSidebarProps) {
  const { settings } = useSettings();
  const { isOpen: shopOpen } = useShopStatus();
  const drawer = useRef<HTMLElement>(null);
  // Only open as a drawer, below 1,024 px: focus stays inside it and Escape closes it.
  useFocusTrap(drawer, isOpen, onClose);
  return (
    <>
      {isOpen && (
        <button
          type="button"
          aria-label="Close navigation"
          onClick={onClose}
          className="fixed inset-0 z-30 bg-black/60 backdrop-blur-sm lg:hidden"
        />
      )}
      <aside
        ref={drawer}
        aria-label="Portal navigation"
        tabIndex={-1}
        className={cx(
          'fixed inset-y-0 left-0 z-40 flex w-64 flex-col bg-sidebar-bg duration-200 ease-out focus:outline-none',
          'lg:visible lg:static lg:z-auto lg:w-[236px] lg:translate-x-0',
          // Shown at once when opening, so that focus can move in; hidden only once it has slid away.
          isOpen ? 'visible translate-x-0 transition-transform' : 'invisible -translate-x-full transition-[transform,visibility]',
        )}
      >
        <div className="flex items-center gap-2.5 px-4 py-4">
          <span className="flex h-[34px] w-[34px] shrink-0 items-center justify-center overflow-hidden rounded-[10px] bg-sidebar-logo-bg">
            <img src={settings.logoUrl ?? undefined} alt={settings.salonName} className="h-full w-full object-cover" />
          </span>
          <div className="min-w-0 flex-1">
            <p className="truncate text-sm font-semibold uppercase text-sidebar-text-primary">{settings.salonName}</p>
            <p className="truncate text-[11px] text-sidebar-text-muted">Book your appointment</p>
          </div>
          <button
            type="button"
            aria-label="Close navigation"
            onClick={onClose}
            className="rounded-lg p-1.5 text-sidebar-text-secondary hover:bg-sidebar-overlay lg:hidden"
          >
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <nav aria-label="Portal pages" className="min-h-0 flex-1 overflow-y-auto px-3">
          <ul className="flex flex-col gap-0.5">
            {PORTAL_PAGES.map(({ id, label, icon: Icon }) => (
              <li key={id}>
                <button
                  type="button"
                  aria-current={id === active ? 'page' : undefined}
                  onClick={() => {
                    onNavigate(id);
                    onClose();
                  }}
                  className={`flex w-full items-center gap-2.5 rounded-lg px-2.5 py-2 text-left text-[13px] ${
                    id === active
                      ? 'bg-sidebar-active-bg font-semibold text-sidebar-active-text'
                      : 'text-sidebar-text-secondary hover:bg-sidebar-overlay hover:text-sidebar-text-primary'
                  }`}
                >
                  <Icon size={16} aria-hidden="true" />
                  {label}
                </button>
              </li>
            ))}
          </ul>
        </nav>
        <div className="m-3 rounded-xl border border-sidebar-border bg-sidebar-card p-3">
          <p className="text-[10px] uppercase tracking-[0.2em] text-sidebar-gold">Shop status</p>
          <p className="mt-1.5 flex items-center gap-2 text-sm font-medium text-sidebar-text-primary">
            <span aria-hidden="true" className={`h-[7px] w-[7px] rounded-full ${shopOpen ? 'bg-open-dot' : 'bg-critical'}`} />
            {shopOpen ? 'Open now' : 'Closed'}
          </p>
          <p className="mt-0.5 text-xs text-sidebar-text-muted">{shopOpen ? 'Accepting walk-ins and bookings' : 'Reopens tomorrow'}</p>
        </div>
      </aside>
    </>
  );
}
