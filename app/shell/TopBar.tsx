import { ArrowLeft, Bell, LogOut, Menu, Search } from 'lucide-react';
import { useAccessControl } from '../auth/AccessControlProvider';
import { ROLE_OPTIONS, isRole, roleLabel } from '../auth/access';
import { useUsers } from '../auth/UsersProvider';
import { useShopStatus } from '../data/providers/ShopStatusProvider';
import { Avatar } from '../ui';

export interface TopBarProps {
  title: string;
  onMenuClick: () => void;
  onLogout: () => void;
}

const ICON_BUTTON = 'rounded-xl border border-border p-2 text-text-secondary hover:bg-surface-hover';

function ShopStatusButton() {
  const { isOpen, toggleShopStatus } = useShopStatus();
  return (
    <button
      type="button"
      onClick={toggleShopStatus}
      className={`hidden items-center gap-2 rounded-full border px-3 py-1.5 text-xs font-semibold md:inline-flex ${
        isOpen ? 'border-transparent bg-good-soft text-good' : 'border-critical/40 bg-critical-soft text-critical'
      }`}
    >
      <span aria-hidden="true" className={`h-2 w-2 rounded-full ${isOpen ? 'bg-open-dot' : 'bg-critical'}`} />
      {isOpen ? 'Shop Open' : 'Shop Closed'}
    </button>
  );
}

function ViewAs() {
  const { role, setRole } = useAccessControl();
  return (
    <label
      title="Owner-only: preview the dashboard as another role"
      className="hidden items-center gap-1.5 rounded-xl border border-border px-2.5 py-1.5 text-xs text-text-secondary md:flex"
    >
      View as
      <select
        value={role}
        onChange={(event) => {
          if (isRole(event.target.value)) setRole(event.target.value);
        }}
        className="bg-transparent text-sm font-medium text-text-primary outline-none"
      >
        {ROLE_OPTIONS.map((option) => (
          <option key={option.id} value={option.id}>
            {option.label}
          </option>
        ))}
      </select>
    </label>
  );
}

export function TopBar({ title, onMenuClick, onLogout }: TopBarProps) {
  const { currentUser } = useUsers();
  const today = new Date().toLocaleDateString('en-IN', { weekday: 'long', day: 'numeric', month: 'long' });
  const name = currentUser?.name ?? '';

  return (
    <header className="flex flex-wrap items-center gap-x-3 gap-y-3 border-b border-border bg-surface px-[26px] py-5">
      <div className="mr-auto flex min-w-0 items-center gap-3">
        <button type="button" aria-label="Open navigation" onClick={onMenuClick} className={`${ICON_BUTTON} lg:hidden`}>
          <Menu size={18} aria-hidden="true" />
        </button>
        <button
          type="button"
          aria-label="Back to entry screen"
          title="Back to entry screen"
          onClick={onLogout}
          className={`${ICON_BUTTON} hidden sm:inline-flex`}
        >
          <ArrowLeft size={18} aria-hidden="true" />
        </button>
        <div className="min-w-0">
          <h1 className="truncate text-[22px] font-semibold text-text-primary sm:text-[28px]">{title}</h1>
          <p className="hidden text-sm text-text-muted sm:block">{today}</p>
        </div>
      </div>
      {/* Wraps under the title as one group when the row is too narrow. */}
      <div className="ml-auto flex flex-wrap items-center justify-end gap-2.5">
        <label className="relative hidden xl:block">
          <span className="sr-only">Search</span>
          <Search
            size={16}
            aria-hidden="true"
            className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-text-muted"
          />
          <input
            type="search"
            placeholder="Search clients, bills, services"
            className="w-[240px] rounded-xl border border-border bg-surface-alt py-2 pl-9 pr-3 text-sm outline-none placeholder:text-text-muted focus:border-gold/50"
          />
        </label>
        <ShopStatusButton />
        {currentUser?.role === 'owner' && <ViewAs />}
        <button type="button" aria-label="Notifications" className={`${ICON_BUTTON} relative`}>
          <Bell size={18} aria-hidden="true" />
          <span aria-hidden="true" className="absolute right-1.5 top-1.5 h-1.5 w-1.5 rounded-full bg-gold" />
        </button>
        <div className="flex items-center gap-2.5 border-l border-border pl-2.5">
          <Avatar name={name} size="sm" />
          <div className="hidden max-w-[140px] sm:block">
            <p className="truncate text-sm font-medium text-text-primary">{name}</p>
            <p className="truncate text-xs text-text-muted">{roleLabel(currentUser?.role ?? '')}</p>
          </div>
          <button type="button" aria-label="Log out" title="Log out" onClick={onLogout} className={ICON_BUTTON}>
            <LogOut size={18} aria-hidden="true" />
          </button>
        </div>
      </div>
    </header>
  );
}
