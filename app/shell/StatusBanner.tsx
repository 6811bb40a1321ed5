import { useEffect, useState } from 'react';
import { useUsers } from '../auth/UsersProvider';
import { getDataMode } from '../data/api';
import { STATUS_SOURCES, startBackgroundJobs, type BackupAge } from './statusSources';
import { Button } from '../ui';

const REMIND_AFTER_DAYS = 7;

export interface StatusBannerProps {
  onOpenSettings?: () => void;
}

/** Starts the background jobs and reminds the owner of a missing or old backup. */
export function StatusBanner({ onOpenSettings }: StatusBannerProps) {
  const { currentUser } = useUsers();
  const [age, setAge] = useState<BackupAge | 'pending'>('pending');
  const mode = getDataMode();

  useEffect(() => {
    if (mode !== 'device' || !currentUser) return;
    let live = true;
    startBackgroundJobs();
    const read = STATUS_SOURCES.readBackupAge;
    // Only the owner may read the backup settings, and only the owner is reminded.
    if (read && currentUser.role === 'owner') {
      // A failed read leaves the age pending: no reminder rather than a wrong one.
      read().then(
        (days) => {
          if (live) setAge(days);
        },
        () => undefined,
      );
    }
    return () => {
      live = false;
    };
  }, [mode, currentUser]);

  if (!currentUser || currentUser.role !== 'owner' || age === 'pending') return null;
  if (age !== 'none' && !(age > REMIND_AFTER_DAYS)) return null;

  return (
    <div
      role="status"
      className="flex flex-wrap items-center gap-3 bg-gold-soft px-4 py-2 text-sm text-text-primary"
    >
      <span>
        {age === 'none'
          ? 'No backup yet — set one up so you never lose your data.'
          : `Last backup was ${age} days ago.`}
      </span>
      {onOpenSettings && (
        <Button size="sm" variant="ghost" onClick={onOpenSettings} className="ml-auto rounded-full border border-current text-text-primary">
          Open settings
        </Button>
      )}
    </div>
  );
}
