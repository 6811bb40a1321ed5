import { Fragment, type ReactNode } from 'react';
import { useUsers } from '../auth/UsersProvider';

/** Holds the tree back until the stored session is resolved, and rebuilds it for each account. */
export function AuthReadyGate({ children }: { children: ReactNode }) {
  const { authReady, currentUser } = useUsers();
  if (!authReady) return <div role="status" aria-label="Loading" className="min-h-screen bg-page" />;
  return <Fragment key={currentUser?.id ?? 'signed-out'}>{children}</Fragment>;
}
