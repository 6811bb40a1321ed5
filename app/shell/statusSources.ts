// What the status banner starts and reads: the background jobs of each area and the
// age of the last backup.
import { readBackupAge, startBackupScheduler } from '../backup/scheduler';
import { startBookingSync } from '../pages/settings/online-booking/startBookingSync';

/** Days since the last backup, rounded down, or 'none' when none was ever made. */
export type BackupAge = number | 'none';

export interface StatusSources {
  /** Started each time a signed-in account opens the admin app; each runs at most once per page load. */
  jobs: Array<() => void>;
  /** Reads the age of the last backup for the owner's reminder; absent means no reminder. */
  readBackupAge?: () => Promise<BackupAge>;
}

export const STATUS_SOURCES: StatusSources = { jobs: [startBackupScheduler, () => startBookingSync()], readBackupAge };

const started = new Set<() => void>();

/** Starts every job not yet started in this page load. A failing start never reaches a screen. */
export function startBackgroundJobs(jobs: ReadonlyArray<() => void> = STATUS_SOURCES.jobs): void {
  for (const job of jobs) {
    if (started.has(job)) continue;
    started.add(job);
    try {
      job();
    } catch (error) {
      console.error('[background-job]', error);
    }
  }
}
