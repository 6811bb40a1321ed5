import { useEffect, useState } from 'react';
import { useAccessControl } from '../auth/AccessControlProvider';
import { AdminNavigationProvider } from '../data/providers/AdminNavigationProvider';
import { ToastProvider } from '../ui';
import { UpdateBanner } from '../updates/UpdateBanner';
import { ADMIN_ROUTES, type AdminRouteId } from './adminRoutes';
import { AppShell, MAIN_ID } from './AppShell';
import { preloadPages } from './lazyPage';
import { NAV_ITEMS, pageShown, pageTitle } from './navigation';
import { PageBoundary } from './PageBoundary';
import { SkipLink } from './SkipLink';
import { useScrollToTop } from './scrollToTop';
import { StatusBanner } from './StatusBanner';

export interface AdminAppProps {
  onLogout: () => void;
}

export function AdminApp({ onLogout }: AdminAppProps) {
  const { isAllowed } = useAccessControl();
  // The request is kept as asked, so a page refused under one "View as" role returns with the next.
  const [requested, setRequested] = useState('dashboard');
  const page = pageShown(requested, isAllowed) as AdminRouteId;
  const Page = ADMIN_ROUTES[page];
  useScrollToTop(page);
  // The way back from a broken page: the first page this role may open, or the accounts when that is the broken one.
  const home = NAV_ITEMS.find((item) => isAllowed(item.id) && item.id !== page);
  // No page's first opening waits for its module.
  useEffect(() => preloadPages(Object.values(ADMIN_ROUTES)), []);

  return (
    <AdminNavigationProvider navigate={setRequested}>
      <ToastProvider>
        <SkipLink target={MAIN_ID} />
        <StatusBanner onOpenSettings={() => setRequested('settings')} />
        <UpdateBanner />
        <AppShell activePage={page} onNavigate={setRequested} title={pageTitle(page)} onLogout={onLogout}>
          <PageBoundary
            key={page}
            onLeave={() => setRequested(home?.id ?? 'admin')}
            leaveLabel={home ? `Go to ${home.label}` : 'Go to Admin Panel'}
          >
            <Page />
          </PageBoundary>
        </AppShell>
      </ToastProvider>
    </AdminNavigationProvider>
  );
}
