// The backup jobs the status banner starts and reads. The hourly check itself runs in the
// core; the page only asks for it once per page load.
import type { BackupAge } from '../shell/statusSources';
import { loadBackupSettings, startSchedulerInCore } from './backupApi';
import { daysSince } from './backupRules';

let asked = false;

/** Starts the daily automatic backup's hourly check; later calls of this page load do nothing. */
export function startBackupScheduler(): void {
  if (asked) return;
  asked = true;
  // The check records its own failures; a refused start leaves nothing to show.
  startSchedulerInCore().catch(() => undefined);
}

/** Days since the last backup, for the owner's reminder. */
export async function readBackupAge(): Promise<BackupAge> {
  const { lastBackupAt } = await loadBackupSettings();
  return daysSince(lastBackupAt) ?? 'none';
}
