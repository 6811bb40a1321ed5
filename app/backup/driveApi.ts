// The Google Drive connection, through the core's Drive routes. The core waits for the
// sign-in on a worker of its own; the page opens the browser and asks how it went.
import { apiCall } from '../data/api';
import { z } from '../data/rows/zod';
import { openExternal } from '../platform/openExternal';

export const BROWSER_NOT_OPENED = 'Could not open the browser for Google sign-in.';
export const SIGN_IN_TIMED_OUT = 'Google sign-in was not completed in time.';
const DRIVE_LABEL = 'Google Drive';

const POLL_MS = 1_500;
// The core gives up after five minutes; a little more here, so its own sentence arrives first.
const WAIT_LIMIT_MS = 310_000;

const statusShape = z.object({
  connected: z.boolean().catch(false),
  account: z.string().nullable().catch(null),
  signIn: z
    .object({
      state: z.enum(['idle', 'waiting', 'done', 'failed']).catch('idle'),
      error: z.string().nullable().catch(null),
    })
    .catch({ state: 'idle', error: null }),
});
type DriveStatus = z.infer<typeof statusShape>;

const fileShape = z.object({
  id: z.string(),
  name: z.string().catch(''),
  createdTime: z.string().catch(''),
  size: z.number().catch(0),
});
export type DriveBackupFile = z.infer<typeof fileShape>;

async function readStatus(): Promise<DriveStatus> {
  return statusShape.parse(await apiCall('/api/drive/status'));
}

const labelOf = (status: DriveStatus) => status.account ?? DRIVE_LABEL;

/** The connected account's label, or null when no account is connected. */
export async function driveAccountLabel(): Promise<string | null> {
  const status = await readStatus();
  return status.connected ? labelOf(status) : null;
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// Names this page to the core as the one that started the sign-in in progress, so that only
// this page may start it again before it has ended.
let signInKey: string | null = null;

/** Runs the Google sign-in in the system browser and answers the new account's label. */
export async function connectDrive(): Promise<string> {
  const answer = z
    .object({ url: z.string(), signInKey: z.string().optional() })
    .parse(await apiCall('/api/drive/connect', { method: 'POST', body: JSON.stringify(signInKey === null ? {} : { signInKey }) }));
  signInKey = answer.signInKey ?? null;
  const { url } = answer;
  if (!openExternal(url)) throw new Error(BROWSER_NOT_OPENED);
  const deadline = Date.now() + WAIT_LIMIT_MS;
  for (;;) {
    // A status read that fails (a busy moment) is not the end of the sign-in: only the time limit is.
    const status = await readStatus().catch(() => undefined);
    if (status?.signIn.state === 'done' && status.connected) return labelOf(status);
    if (status?.signIn.state === 'failed') throw new Error(status.signIn.error ?? SIGN_IN_TIMED_OUT);
    if (Date.now() >= deadline) throw new Error(SIGN_IN_TIMED_OUT);
    await pause(POLL_MS);
  }
}

export async function disconnectDrive(): Promise<void> {
  await apiCall('/api/drive/disconnect', { method: 'POST', body: '{}' });
}

/** The backups in the account's app folder, newest first. */
export async function listDriveBackups(): Promise<DriveBackupFile[]> {
  const answer = z.object({ files: z.array(z.unknown()) }).parse(await apiCall('/api/drive/files'));
  // One odd entry does not hide the others.
  return answer.files.flatMap((entry) => {
    const file = fileShape.safeParse(entry);
    return file.success ? [file.data] : [];
  });
}
