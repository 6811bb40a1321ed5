import { ArrowLeft, Bell, LogOut, Menu } from 'lucide-react';
import { useState } from 'react';
import { useAccessControl } from '../auth/AccessControlProvider';
import { ROLE_OPTIONS, isRole, roleLabel } from '../auth/access';
import { useUsers } from '../auth/UsersProvider';
import { useShopStatus } from '../data/providers/ShopStatusProvider';
import { Avatar, cx, FOCUS_RING, IconButton, SearchField } from '../ui';

export interface TopBarProps {
  title: string;
  onMenuClick: () => void;
  onLogout: () => void;
}

const BORDERED = 'rounded-xl border border-border hover:bg-surface-hover';

function ShopStatusButton() {
  const { isOpen, toggleShopStatus } = useShopStatus();
  return (
    <button
      type="button"
      onClick={toggleShopStatus}
      className={cx(
        'hidden shrink-0 items-center gap-2 whitespace-nowrap rounded-full border px-3 py-1.5 text-xs font-semibold md:inline-flex',
        isOpen ? 'border-transparent bg-good-soft text-good' : 'border-critical/40 bg-critical-soft text-critical',
        FOCUS_RING,
      )}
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
      className="hidden shrink-0 items-center gap-1.5 whitespace-nowrap rounded-xl border border-border px-2.5 py-1.5 text-xs text-text-secondary focus-within:border-gold md:flex"
    >
      {/* Between 1,024 and 1,280 px the words give way to the title; they stay the field's name. */}
      <span className="lg:max-xl:sr-only">View as</span>
      <select
        value={role}
        onChange={(event) => {
          if (isRole(event.target.value)) setRole(event.target.value);
        }}
        className="cursor-pointer rounded bg-transparent text-sm font-medium text-text-primary focus:outline-none"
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
  // Searching is not offered yet; the field only keeps what was typed.
  const [search, setSearch] = useState('');
  const name = typeof currentUser?.name === 'string' ? currentUser.name : '';

  return (
    // One row from 1,024 px: the title gives way (cut, with its full text as tooltip) before anything wraps.
    <header className="flex flex-wrap items-center gap-x-3 gap-y-3 border-b border-border bg-surface px-[26px] py-5 lg:flex-nowrap">
      <div className="mr-auto flex min-w-[12rem] flex-1 items-center gap-3 lg:min-w-[12.5rem] xl:min-w-[14rem]">
        <IconButton label="Open navigation" icon={Menu} onClick={onMenuClick} className={`${BORDERED} lg:hidden`} />
        <IconButton label="Back to entry screen" icon={ArrowLeft} onClick={onLogout} className={`${BORDERED} max-sm:hidden`} />
        <div className="min-w-0">
          <h1 title={title} className="truncate text-[22px] font-semibold text-text-primary sm:text-[28px] lg:text-[24px] xl:text-[28px]">
            {title}
          </h1>
          <p className="hidden truncate text-sm text-text-muted sm:block">{today}</p>
        </div>
      </div>
      {/* Wraps under the title as one group when the row is too narrow. */}
      <div className="ml-auto flex min-w-0 flex-wrap items-center justify-end gap-2 lg:flex-nowrap">
        <SearchField
          label="Search"
          placeholder="Search clients, bills, services"
          value={search}
          onChange={setSearch}
          className="hidden w-[240px] min-w-[7rem] shrink xl:block"
        />
        <ShopStatusButton />
        {currentUser?.role === 'owner' && <ViewAs />}
        <span className="relative inline-flex">
          <IconButton label="Notifications" icon={Bell} className={BORDERED} />
          <span aria-hidden="true" className="pointer-events-none absolute right-2 top-2 h-1.5 w-1.5 rounded-full bg-gold" />
        </span>
        <div className="flex min-w-0 items-center gap-2 border-l border-border pl-2">
          <Avatar name={name} size="sm" />
          <div className="hidden min-w-[3.5rem] max-w-[120px] shrink sm:block xl:shrink-0">
            <p className="truncate text-sm font-medium text-text-primary" title={name}>
              {name}
            </p>
            <p className="truncate text-xs text-text-muted">{roleLabel(currentUser?.role ?? '')}</p>
          </div>
          <IconButton label="Log out" icon={LogOut} onClick={onLogout} className={`${BORDERED} shrink-0`} />
        </div>
      </div>
    </header>
  );
}
