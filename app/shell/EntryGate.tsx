import { ArrowLeft, Store } from 'lucide-react';
import { useState } from 'react';
import { EntryScreen } from '../auth/EntryScreen';
import { useUsers } from '../auth/UsersProvider';
import { AdminApp } from './AdminApp';
import { useScrollToTop } from './scrollToTop';
import { Button, EmptyState } from '../ui';

type Mode = 'gate' | 'customer' | 'admin';

// Stands in for the customer portal until it exists.
function CustomerPlaceholder({ onExit }: { onExit: () => void }) {
  return (
    <main className="mx-auto flex min-h-screen max-w-3xl items-center px-4 py-8">
      <div className="w-full">
        <EmptyState
          icon={Store}
          title="Customer portal"
          description="Booking from this computer is not available yet."
          action={
            <Button variant="primary" icon={ArrowLeft} onClick={onExit}>
              Back to entry screen
            </Button>
          }
        />
      </div>
    </main>
  );
}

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
  if (mode === 'customer') return <CustomerPlaceholder onExit={() => setMode('gate')} />;
  return <EntryScreen onEnterCustomer={() => setMode('customer')} onEnterAdmin={() => setMode('admin')} />;
}
