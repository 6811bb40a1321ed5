import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactNode } from 'react';
import { vi } from 'vitest';
import type { Role } from '../auth/access';
import { AdminNavigationProvider } from '../data/providers/AdminNavigationProvider';
import { AppProviders } from '../shell/App';
import { ToastProvider } from '../ui';
import { fakeCore, MANAGER, OWNER, RECEPTIONIST, STAFF, type FakeAccount, type FakeCore, type FakeCoreSeed } from './fakeCore';

const ACCOUNTS: Record<Role, FakeAccount> = { owner: OWNER, manager: MANAGER, staff: STAFF, receptionist: RECEPTIONIST };

export interface RenderOptions extends Omit<FakeCoreSeed, 'tables'> {
  /** Runs before the first render: hold or refuse the first requests here. */
  setup?: (core: FakeCore) => void;
}

/**
 * Renders `ui` as a page of the admin app sees it: every provider of the app
 * over the fake core, signed in with an account of `role` (or nobody), with
 * notices and a `navigate` spy. Waits until the session is resolved.
 */
export async function renderAsRole(
  role: Role | 'signed-out',
  ui: ReactNode,
  tables: FakeCoreSeed['tables'] = {},
  { accounts, audit, setup }: RenderOptions = {},
) {
  const me = role === 'signed-out' ? undefined : ACCOUNTS[role];
  const core = fakeCore({ accounts: accounts ?? (me ? [me] : [OWNER]), tables, audit });
  if (me) core.signIn(me.id);
  setup?.(core);
  const navigate = vi.fn();
  // No pause between keys: typing stays quick on a busy machine.
  const user = userEvent.setup({ delay: null });
  const view = render(
    <AppProviders>
      <AdminNavigationProvider navigate={navigate}>
        <ToastProvider>{ui}</ToastProvider>
      </AdminNavigationProvider>
    </AppProviders>,
  );
  await waitFor(() => expect(screen.queryByRole('status', { name: 'Loading' })).not.toBeInTheDocument());
  return { ...view, core, navigate, user };
}
