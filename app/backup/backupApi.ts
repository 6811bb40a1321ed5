// The core's backup routes, as the backup screens call them. Every failure rejects with the
// core's sentence; answers are decoded on arrival so a stray value never reaches a screen.
import { apiBlob, apiCall } from '../data/api';
import { z } from '../data/rows/zod';
import { downloadBlob } from '../platform/files';
import { loadCommands } from '../platform/loadCommands';
import { platform } from '../platform/platform';
import type { BackupAutoMode, BackupSummary } from './backupRules';

export const FILE_NOT_SAVED = 'Could not save the backup file.';

const nullableText = z.string().nullable().catch(null);

const settingsShape = z.object({
  passwordSet: z.boolean().catch(false),
  passwordLost: z.boolean().catch(false),
  auto: z.enum(['off', 'drive', 'folder']).catch('off'),
  folder: nullableText,
  lastBackupAt: nullableText,
  lastBackupTarget: nullableText,
  lastError: nullableText,
});
export type BackupSettings = z.infer<typeof settingsShape>;

const settingsAnswer = z.object({ settings: settingsShape });

const summaryShape = z.object({
  salonName: nullableText,
  createdAt: z.string().catch(''),
  recordTotal: z.number().catch(0),
  customers: z.number().catch(0),
  bills: z.number().catch(0),
  appointments: z.number().catch(0),
  skipped: z.array(z.object({ table: z.string(), count: z.number() })).catch([]),
});
const openAnswer = z.object({ handle: z.string(), summary: summaryShape });

const fileRun = z.object({ label: z.string(), ticket: z.string(), file: z.object({ name: z.string() }) });
const labelRun = z.object({ label: z.string() });

export type BackupTarget = 'drive' | 'folder' | 'file';
export type AutoBackupResult = 'skipped' | 'done' | 'failed';
export type BackupStage = 'encrypting' | 'writing' | 'uploading';

const post = (body: object) => ({ method: 'POST', body: JSON.stringify(body) });

export async function loadBackupSettings(): Promise<BackupSettings> {
  return settingsAnswer.parse(await apiCall('/api/backup/settings')).settings;
}

export interface BackupSettingsChanges {
  password?: string;
  auto?: BackupAutoMode;
  folder?: string | null;
  lastBackupAt?: null;
}

export async function saveBackupSettings(changes: BackupSettingsChanges): Promise<BackupSettings> {
  const answer = await apiCall('/api/backup/settings', { method: 'PUT', body: JSON.stringify(changes) });
  return settingsAnswer.parse(answer).settings;
}

/**
 * One backup to the target; answers where it went. A file is made by the core and kept there
 * until it is saved; only a saved file is recorded as a backup.
 */
export async function runBackup(target: BackupTarget): Promise<string> {
  if (target === 'file' && platform() === 'windows') return saveBackupOnDesktop();
  const answer: unknown = await apiCall('/api/backup/run', post({ target }));
  if (target !== 'file') return labelRun.parse(answer).label;
  // A browser fetches the file as binary, once, and hands it to its own download.
  const { label, ticket, file } = fileRun.parse(answer);
  const blob = await apiBlob(`/api/backup/download?ticket=${encodeURIComponent(ticket)}`);
  if (!downloadBlob(file.name, blob)) throw new Error(FILE_NOT_SAVED);
  await apiCall('/api/backup/file-saved', post({ ticket }));
  return label;
}

/** On the desktop the core writes the file where the save dialog chose: it never passes the page. */
async function saveBackupOnDesktop(): Promise<string> {
  const { label, ticket, file } = fileRun.parse(await apiCall('/api/backup/run', post({ target: 'file' })));
  const commands = await loadCommands();
  const path = await commands.chooseSavePath(file.name, 'Save backup file').catch(() => null);
  if (path === null) throw new Error(FILE_NOT_SAVED);
  await apiCall('/api/backup/save-file', post({ ticket, path }));
  return label;
}

export async function runAutoBackup(): Promise<AutoBackupResult> {
  const answer = await apiCall('/api/backup/auto', post({}));
  return z.object({ result: z.enum(['skipped', 'done', 'failed']) }).parse(answer).result;
}

/** The stage of the run still going, or null when none runs. */
export async function readBackupStage(): Promise<BackupStage | null> {
  const answer = await apiCall('/api/backup/progress');
  return z.object({ stage: z.enum(['encrypting', 'writing', 'uploading']).nullable().catch(null) }).parse(answer).stage;
}

export async function startSchedulerInCore(): Promise<void> {
  await apiCall('/api/backup/scheduler', post({}));
}

/**
 * Where the backup to open comes from: a file chosen in the browser, the path the desktop's open
 * dialog chose, or a file in Google Drive.
 */
export type BackupSource = { file: Blob } | { path: string } | { driveFileId: string };

export interface OpenedBackup {
  handle: string;
  summary: BackupSummary;
}

/** Backups first, as the page's own file field offers them, with every file one choice away. */
export const BACKUP_FILE_FILTERS = [
  { name: 'Velmora backup (*.vlbackup)', extensions: ['vlbackup'] },
  { name: 'All files', extensions: ['*'] },
];

/** The desktop's open dialog; null when the user cancelled. */
export async function chooseBackupPath(): Promise<string | null> {
  const commands = await loadCommands();
  return commands.chooseOpenPath('Choose a backup file', BACKUP_FILE_FILTERS);
}

// The core's answer to an upload it no longer keeps (kept half an hour, or opened already).
export const CHOOSE_AGAIN = 'Choose the backup file again.';

const uploaded = async (file: Blob) =>
  z.object({ upload: z.string() }).parse(await apiCall('/api/backup/upload', { method: 'POST', body: file })).upload;

/**
 * Opens the backup. A file's bytes go as they are, in a request of their own, and the core
 * keeps them until they open: `kept` hands over what an earlier try uploaded, so that a
 * mistyped password costs no new upload (and leaves no second copy behind); `onUploaded`
 * hears the id of each upload made.
 */
export async function openBackup(
  source: BackupSource,
  password: string,
  kept?: { upload: string | null; onUploaded: (upload: string) => void },
): Promise<OpenedBackup> {
  if (!('file' in source)) return openAnswer.parse(await apiCall('/api/backup/open', post({ password, ...source })));
  const { file } = source;
  const fresh = async () => {
    const upload = await uploaded(file);
    kept?.onUploaded(upload);
    return upload;
  };
  const earlier = kept?.upload ?? null;
  try {
    return openAnswer.parse(await apiCall('/api/backup/open', post({ password, upload: earlier ?? (await fresh()) })));
  } catch (failure) {
    // The kept copy is gone: the file is sent once more.
    if (earlier === null || !(failure instanceof Error) || failure.message !== CHOOSE_AGAIN) throw failure;
    return openAnswer.parse(await apiCall('/api/backup/open', post({ password, upload: await fresh() })));
  }
}

export async function restoreBackup(handle: string): Promise<void> {
  await apiCall('/api/backup/restore', post({ handle }));
}
