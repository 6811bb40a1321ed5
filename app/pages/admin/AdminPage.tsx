import { ShieldAlert } from 'lucide-react';
import { useAccessControl } from '../../auth/AccessControlProvider';
import { UserAccountsPage } from './UserAccountsPage';

/** The owner's user accounts; locked for every other active role, "View as" included. */
export function AdminPage() {
  const { role } = useAccessControl();
  if (role === 'owner') return <UserAccountsPage />;
  return (
    <div className="flex min-h-[50vh] items-center justify-center">
      <div className="flex w-full max-w-[420px] flex-col items-center gap-3 rounded-[18px] border border-border bg-surface p-[30px] text-center">
        <span aria-hidden="true" className="flex h-11 w-11 items-center justify-center rounded-xl bg-text-primary">
          <ShieldAlert size={22} className="text-gold" aria-hidden="true" />
        </span>
        <h2 className="text-2xl font-semibold text-text-primary">Admin is locked</h2>
        <p className="text-sm text-text-muted">
          Only the Owner account can manage staff/manager logins and role permissions. Sign in as the Owner to
          continue.
        </p>
      </div>
    </div>
  );
}
