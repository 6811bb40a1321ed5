import { ArrowLeft, Store } from 'lucide-react';
import { useState } from 'react';
import { EntryScreen } from '../auth/EntryScreen';
import { useUsers } from '../auth/UsersProvider';
import { AdminApp } from './AdminApp';
import { EmptyState } from '../ui';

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
            <button
              type="button"
              onClick={onExit}
              className="inline-flex items-center gap-2 rounded-xl bg-brand px-4 py-2.5 text-sm font-medium text-brand-cream hover:opacity-90"
            >
              <ArrowLeft size={16} aria-hidden="true" />
              Back to entry screen
            </button>
          }
        />
      </div>
    </main>
  );
}

export function EntryGate() {
  const { currentUser, logout } = useUsers();
  const [mode, setMode] = useState<Mode>(() => (currentUser ? 'admin' : 'gate'));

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
