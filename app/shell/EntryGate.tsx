import { useState } from 'react';
import { EntryScreen } from '../auth/EntryScreen';
import { CustomerPortal } from '../pages/portal/CustomerPortal';
import { useUsers } from '../auth/UsersProvider';
import { AdminApp } from './AdminApp';
import { useScrollToTop } from './scrollToTop';

type Mode = 'gate' | 'customer' | 'admin';

export function EntryGate() {
  const { currentUser, logout } = useUsers();
  const [mode, setMode] = useState<Mode>(() => (currentUser ? 'admin' : 'gate'));
  useScrollToTop(mode);

  if (mode === 'admin') {
    return (
      <AdminApp
        onLogout={() => {
          void logout();
          setMode('gate');
        }}
      />
    );
  }
  if (mode === 'customer') return <CustomerPortal onExit={() => setMode('gate')} />;
  return <EntryScreen onEnterCustomer={() => setMode('customer')} onEnterAdmin={() => setMode('admin')} />;
}
