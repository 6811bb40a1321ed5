// The backup screens' own rules: ages, the status line, the summary of a backup and the
// automatic target's choices. Pure: no store, no clock unless given.

export type BackupAutoMode = 'off' | 'drive' | 'folder';

/** The same minimum that encrypting a backup demands; nothing is trimmed. */
export const MIN_BACKUP_PASSWORD = 6;
const DAY_MS = 86_400_000;
// From the third day on the last backup counts as old.
const STALE_AFTER_DAYS = 2;

/** Whole days since the instant, rounded down; null when there is none or it cannot be read. */
export function daysSince(instant: string | null | undefined, now: number = Date.now()): number | null {
  if (instant === null || instant === undefined || instant === '') return null;
  const at = Date.parse(instant);
  if (Number.isNaN(at)) return null;
  return Math.floor((now - at) / DAY_MS);
}

export interface StatusLine {
  text: string;
  critical: boolean;
}

/** The Backup status card's line for the last backup and where it went. */
export function backupStatusLine(lastBackupAt: string | null, target: string | null, now: number = Date.now()): StatusLine {
  const days = daysSince(lastBackupAt, now);
  if (days === null) return { text: 'No backup yet — your data exists only on this device.', critical: true };
  const when = days === 0 ? 'today' : `${days} day(s) ago`;
  const to = target ? ` to ${target}` : '';
  return { text: `Last backup ${when}${to}.`, critical: days > STALE_AFTER_DAYS };
}

/** What the core tells of an opened backup; its figures leave out the internal tables. */
export interface BackupSummary {
  salonName: string | null;
  createdAt: string;
  recordTotal: number;
  customers: number;
  bills: number;
  appointments: number;
  /** Rows the restore leaves out because the program would never have stored them, by table. */
  skipped: { table: string; count: number }[];
}

/** Local date and time, in the web view's locale and the computer's time zone. */
export function localDateTime(instant: string): string {
  const at = new Date(instant);
  return Number.isNaN(at.getTime()) ? instant : at.toLocaleString();
}

export function summaryLines(summary: BackupSummary): [string, string] {
  return [
    `${summary.salonName || 'Salon'} — backup of ${localDateTime(summary.createdAt)}`,
    `${summary.recordTotal} records · ${summary.customers} customers · ${summary.bills} bills · ${summary.appointments} appointments`,
  ];
}

/** The line that names the rows a restore leaves out; null when it keeps them all. */
export function skippedLine(summary: BackupSummary): string | null {
  if (summary.skipped.length === 0) return null;
  const total = summary.skipped.reduce((sum, entry) => sum + entry.count, 0);
  const tables = summary.skipped.map((entry) => `${entry.table} (${entry.count})`).join(', ');
  return `${total} ${total === 1 ? 'row' : 'rows'} this program cannot use will be left out: ${tables}.`;
}

export interface AutoOption {
  value: BackupAutoMode;
  label: string;
  disabled: boolean;
}

/** The automatic target's choices, in their order; the folder is a desktop choice only. */
export function autoOptions(onDesktop: boolean, driveConnected: boolean, folderSet: boolean): AutoOption[] {
  const options: AutoOption[] = [
    { value: 'off', label: 'Off', disabled: false },
    { value: 'drive', label: 'Google Drive (daily)', disabled: !driveConnected },
  ];
  if (onDesktop) options.push({ value: 'folder', label: 'Folder (daily)', disabled: !folderSet });
  return options;
}
