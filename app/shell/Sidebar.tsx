import { ShieldCheck, X } from 'lucide-react';
import { useRef } from 'react';
import { useAccessControl } from '../auth/AccessControlProvider';
import { useSettings } from '../data/providers/SettingsProvider';
import { useShopStatus } from '../data/providers/ShopStatusProvider';
import { cx, FOCUS_RING, IconButton, ToastOutlet, useFocusTrap } from '../ui';
import { useScrollEdges } from '../ui/useScrollEdges';
import { ADMIN_ROUTE, NAV_GROUPS, NAV_ITEMS } from './navigation';
import { useWindowFit } from './useWindowFit';

// The frame's 24 px margin and its 1 px border, above and below the pinned bar.
const FRAME_MARGIN = 25;
const SHADOW = 'pointer-events-none absolute inset-x-0 h-6 from-black/35 to-transparent';

export interface SidebarProps {
  isOpen: boolean;
  onClose: () => void;
  activePage: string;
  onNavigate: (page: string) => void;
}

function ShopStatusCard() {
  const { isOpen } = useShopStatus();
  return (
    <div className="m-3 rounded-xl border border-sidebar-border bg-sidebar-card p-3">
      <p className="text-[10px] uppercase tracking-[0.2em] text-sidebar-gold">Shop status</p>
      <p className="mt-1.5 flex items-center gap-2 text-sm font-medium text-sidebar-text-primary">
        <span aria-hidden="true" className={`h-[7px] w-[7px] rounded-full ${isOpen ? 'bg-open-dot' : 'bg-critical'}`} />
        {isOpen ? 'Open now' : 'Closed'}
      </p>
      <p className="mt-0.5 text-xs text-sidebar-text-muted">
        {isOpen ? 'Accepting walk-ins and bookings' : 'Reopens tomorrow'}
      </p>
    </div>
  );
}

export function Sidebar({ isOpen, onClose, activePage, onNavigate }: SidebarProps) {
  const { isAllowed } = useAccessControl();
  const { settings } = useSettings();
  const drawer = useRef<HTMLElement>(null);
  // Only open as a drawer, below 1,024 px: focus stays inside it and Escape closes it.
  useFocusTrap(drawer, isOpen, onClose);
  useWindowFit(drawer, FRAME_MARGIN);
  const list = useRef<HTMLElement>(null);
  // On a short window the last entries lie below the status card: a shadow shows there are more.
  const edges = useScrollEdges(list);
  const go = (page: string) => {
    onNavigate(page);
    onClose();
  };
  const groups = NAV_GROUPS.map((group) => ({
    group,
    items: NAV_ITEMS.filter((item) => item.group === group && isAllowed(item.id)),
  })).filter(({ items }) => items.length > 0);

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
      {/* From 1,024 px pinned to the window's height, so the list scrolls and the status card stays in view. */}
      <aside
        ref={drawer}
        aria-label="Navigation"
        tabIndex={-1}
        className={cx(
          'fixed inset-y-0 left-0 z-40 flex w-64 flex-col bg-sidebar-bg duration-200 ease-out focus:outline-none',
          'lg:visible lg:sticky lg:top-6 lg:z-auto lg:h-[calc(100vh-3rem-2px)] lg:w-[236px] lg:translate-x-0 lg:self-start',
          // Shown at once when opening, so that focus can move in; hidden only once it has slid away.
          isOpen ? 'visible translate-x-0 transition-transform' : 'invisible -translate-x-full transition-[transform,visibility]',
        )}
      >
        {/* Tighter in the drawer, where the close button shares the row: a 12-letter name stays whole. */}
        <div className="flex items-center gap-1 py-4 pl-3 pr-1.5 lg:gap-1.5 lg:pl-4">
          <span className="flex h-[34px] w-[34px] shrink-0 items-center justify-center overflow-hidden rounded-[10px] bg-sidebar-logo-bg">
            <img src={settings.logoUrl ?? undefined} alt={settings.salonName} className="h-full w-full object-cover" />
          </span>
          <div className="min-w-0 flex-1">
            <p className="truncate text-sm font-semibold uppercase text-sidebar-text-primary" title={settings.salonName}>
              {settings.salonName}
            </p>
            <p className="truncate text-[11px] text-sidebar-text-muted">Salon Management</p>
          </div>
          <IconButton
            label="Admin access"
            icon={ShieldCheck}
            tone="sidebar"
            size="sm"
            onClick={() => go(ADMIN_ROUTE)}
            className="h-7 w-7 text-sidebar-gold"
          />
          <IconButton label="Close navigation" icon={X} tone="sidebar" size="sm" onClick={onClose} className="h-7 w-7 lg:hidden" />
        </div>
        <div className="relative flex min-h-0 flex-1 flex-col">
          <nav ref={list} aria-label="Admin pages" className="min-h-0 flex-1 overflow-y-auto px-3 py-1">
            {groups.map(({ group, items }) => (
              <div key={group} className="mb-4 last:mb-0">
                <h2 className="px-2 pb-1.5 text-[10px] uppercase tracking-[0.2em] text-sidebar-gold">{group}</h2>
                <ul className="flex flex-col gap-0.5">
                  {items.map(({ id, label, icon: Icon }) => {
                    const active = id === activePage;
                    return (
                      <li key={id}>
                        <button
                          type="button"
                          aria-current={active ? 'page' : undefined}
                          onClick={() => go(id)}
                          className={cx(
                            'flex w-full items-center gap-2.5 rounded-lg px-2.5 py-2 text-left text-[13px]',
                            active
                              ? 'bg-sidebar-active-bg font-semibold text-sidebar-active-text'
                              : 'text-sidebar-text-secondary hover:bg-sidebar-overlay hover:text-sidebar-text-primary',
                            FOCUS_RING,
                            'focus-visible:ring-offset-sidebar-bg',
                          )}
                        >
                          <Icon size={16} aria-hidden="true" />
                          {label}
                        </button>
                      </li>
                    );
                  })}
                </ul>
              </div>
            ))}
          </nav>
          <span aria-hidden="true" data-edge="above" className={cx(SHADOW, 'top-0 bg-gradient-to-b', edges.above ? 'opacity-100' : 'opacity-0')} />
          <span aria-hidden="true" data-edge="below" className={cx(SHADOW, 'bottom-0 bg-gradient-to-t', edges.below ? 'opacity-100' : 'opacity-0')} />
        </div>
        {/* Notices take room here, above the status card, and the list above scrolls to make it. */}
        <ToastOutlet className="px-3 empty:hidden" />
        <ShopStatusCard />
      </aside>
    </>
  );
}
