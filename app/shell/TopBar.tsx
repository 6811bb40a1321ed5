import { ArrowLeft, Bell, LogOut, Menu } from 'lucide-react';
import { useState } from 'react';
import { useAccessControl } from '../auth/AccessControlProvider';
import { ROLE_OPTIONS, roleLabel, type Role } from '../auth/access';
import { useUsers } from '../auth/UsersProvider';
import { useShopStatus } from '../data/providers/ShopStatusProvider';
import { Avatar, CompactSelect, cx, FOCUS_RING, IconButton, SearchField, useToast } from '../ui';

export interface TopBarProps {
  title: string;
  onMenuClick: () => void;
  onLogout: () => void;
}

const BORDERED = 'rounded-xl border border-border hover:bg-surface-hover';

function ShopStatusButton() {
  const { isOpen, toggleShopStatus } = useShopStatus();
  const toast = useToast();
  const toggle = async () => {
    const outcome = await toggleShopStatus();
    if (!outcome.ok) toast.refused(outcome.error);
  };
  return (
    <button
      type="button"
      onClick={() => void toggle()}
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

const ROLE_CHOICES = ROLE_OPTIONS.map((option) => ({ value: option.id, label: option.label }));

function ViewAs() {
  const { role, setRole } = useAccessControl();
  return (
    <label
      title="Owner-only: preview the dashboard as another role"
      className="hidden shrink-0 items-center gap-1.5 whitespace-nowrap rounded-xl border border-border px-2.5 py-1.5 text-xs text-text-secondary focus-within:border-gold md:flex"
    >
      View as
      <CompactSelect<Role>
        look="bare"
        label="View as"
        value={role}
        options={ROLE_CHOICES}
        onChange={setRole}
        className="text-sm font-medium text-text-primary"
      />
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
    // The title is never cut: the controls fold into rows beside it, and move under it as one group
    // when fewer than two of them would fit on a row there.
    <header className="flex flex-wrap items-center gap-x-3 gap-y-3 border-b border-border bg-surface px-[26px] py-5">
      <div className="mr-auto flex min-w-0 max-w-full items-center gap-3">
        <IconButton label="Open navigation" icon={Menu} onClick={onMenuClick} className={`${BORDERED} lg:hidden`} />
        <IconButton label="Back to entry screen" icon={ArrowLeft} onClick={onLogout} className={`${BORDERED} max-sm:hidden`} />
        <div className="min-w-0">
          <h1 className="break-words text-[22px] font-semibold text-text-primary sm:text-[28px]">{title}</h1>
          <p className="hidden text-sm text-text-muted sm:block">{today}</p>
        </div>
      </div>
      {/* From 1,280 px the controls keep one row beside the title: the search field, which does
          nothing yet, gives up its width first and is left out where less than 8rem remains. */}
      <div className="ml-auto flex min-w-[min(22rem,100%)] flex-1 flex-wrap items-center justify-end gap-2 xl:flex-nowrap">
        <div className="hidden min-w-0 shrink basis-[240px] [container-type:inline-size] xl:block">
          <SearchField
            label="Search"
            placeholder="Search clients, bills, services"
            value={search}
            onChange={setSearch}
            className="hidden [@container(min-width:8rem)]:block"
          />
        </div>
        <ShopStatusButton />
        {currentUser?.role === 'owner' && <ViewAs />}
        <span className="relative inline-flex shrink-0">
          <IconButton label="Notifications" icon={Bell} className={BORDERED} />
          <span aria-hidden="true" className="pointer-events-none absolute right-2 top-2 h-1.5 w-1.5 rounded-full bg-gold" />
        </span>
        <div className="flex min-w-0 items-center gap-2 border-l border-border pl-2 xl:shrink-0">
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
