import { useState } from 'react';
import { useAccessControl } from '../auth/AccessControlProvider';
import { AdminNavigationProvider } from '../data/providers/AdminNavigationProvider';
import { ADMIN_ROUTES, type AdminRouteId } from './adminRoutes';
import { AppShell } from './AppShell';
import { pageShown, pageTitle } from './navigation';
import { StatusBanner } from './StatusBanner';
import { UpdateBanner } from '../updates/UpdateBanner';

export interface AdminAppProps {
  onLogout: () => void;
}

export function AdminApp({ onLogout }: AdminAppProps) {
  const { isAllowed } = useAccessControl();
  // The request is kept as asked, so a page refused under one "View as" role returns with the next.
  const [requested, setRequested] = useState('dashboard');
  const page = pageShown(requested, isAllowed) as AdminRouteId;
  const Page = ADMIN_ROUTES[page];

  return (
    <AdminNavigationProvider navigate={setRequested}>
      <StatusBanner onOpenSettings={() => setRequested('settings')} />
      <UpdateBanner />
      <AppShell activePage={page} onNavigate={setRequested} title={pageTitle(page)} onLogout={onLogout}>
        <Page />
      </AppShell>
    </AdminNavigationProvider>
  );
}
