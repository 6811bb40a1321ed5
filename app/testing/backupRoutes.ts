// The core's backup and Google Drive routes, kept in memory. A backup file here is the five
// letters "VLBK1" followed by the JSON of a FakeBackup: enough to tell a file, a password and
// a summary apart, which is all the screens see of one.
import type { Answer, Json } from './coreRoutes';

export interface FakeBackup {
  password: string;
  salonName?: string | null;
  createdAt?: string;
  counts?: Record<string, number>;
  /** Rows the core would leave out, by table. */
  skipped?: { table: string; count: number }[];
}

export interface FakeDriveFile {
  id: string;
  name: string;
  createdTime: string;
  size: number;
  backup?: FakeBackup;
}

export interface Caller {
  role?: string;
  /** No account exists yet: the first-run restore needs no session. */
  firstRun: boolean;
}

const MAGIC = 'VLBK1';
const NOT_A_BACKUP = 'This is not a Velmora backup file.';
const WRONG_PASSWORD = 'Wrong backup password, or the file is damaged.';
const NOT_CONNECTED = 'Google Drive is not connected.';
const DAY_MS = 86_400_000;

const ok = (body: Json): Answer => ({ status: 200, body });
const refuse = (status: number, error: string): Answer => ({ status, body: { error } });

/** The bytes of a backup file that the test core opens with this password. */
export function fakeBackupFile(backup: FakeBackup): Uint8Array<ArrayBuffer> {
  return new TextEncoder().encode(MAGIC + JSON.stringify(backup));
}

function decodeBase64(text: string): string | undefined {
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(text)) return undefined;
  try {
    return atob(text);
  } catch {
    return undefined;
  }
}

function readBackup(binary: string, password: string): FakeBackup | string {
  if (binary.length < 49 || !binary.startsWith(MAGIC)) return NOT_A_BACKUP;
  let backup: FakeBackup;
  try {
    backup = JSON.parse(new TextDecoder().decode(Uint8Array.from(binary.slice(MAGIC.length), (c) => c.charCodeAt(0))));
  } catch {
    return WRONG_PASSWORD;
  }
  return backup.password === password ? backup : WRONG_PASSWORD;
}

function summaryOf(backup: FakeBackup): Json {
  const counts = backup.counts ?? {};
  const count = (table: string) => counts[table] ?? 0;
  return {
    salonName: backup.salonName ?? null,
    createdAt: backup.createdAt ?? '2026-03-01T09:30:00.000Z',
    recordTotal: Object.keys(counts)
      .filter((table) => !table.startsWith('_'))
      .reduce((sum, table) => sum + count(table), 0),
    customers: count('customers'),
    bills: count('bills'),
    appointments: count('appointments'),
    skipped: backup.skipped ?? [],
  };
}

export class BackupCore {
  password: string | null = null;
  auto: 'off' | 'drive' | 'folder' = 'off';
  folder: string | null = null;
  lastBackupAt: string | null = null;
  lastBackupTarget: string | null = null;
  lastError: string | null = null;
  /** What GET /api/backup/progress answers. */
  stage: string | null = null;
  schedulerStarted = false;
  /** The handles restored, in order. */
  readonly restored: string[] = [];
  readonly opened = new Map<string, FakeBackup>();
  private readonly tickets = new Set<string>();
  // Made files not downloaded yet, by ticket.
  private readonly made = new Map<string, Uint8Array<ArrayBuffer>>();
  private serial = 0;

  driveAccount: string | null = null;
  driveConnected = false;
  driveFiles: FakeDriveFile[] = [];
  /** How the next sign-in ends once asked about: stored at once, refused, or never. */
  signInOutcome: { state: 'done'; account: string | null } | { state: 'failed'; error: string } | { state: 'waiting' } = {
    state: 'done',
    account: 'asha@example.com',
  };
  private signIn: { state: string; error: string | null } = { state: 'idle', error: null };
  /** A saved password this device's key no longer opens; a new password clears it. */
  passwordLost = false;

  settings(): Json {
    return {
      passwordSet: this.password !== null && this.password !== '',
      passwordLost: this.passwordLost,
      auto: this.auto,
      folder: this.folder,
      lastBackupAt: this.lastBackupAt,
      lastBackupTarget: this.lastBackupTarget,
      lastError: this.lastError,
    };
  }

  private gate(caller: Caller, level: 'owner' | 'first-run-or-owner' | 'signed-in'): Answer | undefined {
    if (level === 'first-run-or-owner' && caller.firstRun) return undefined;
    if (caller.role === undefined) return refuse(401, 'Not logged in.');
    if (level !== 'signed-in' && caller.role !== 'owner') return refuse(403, 'You do not have permission to do that.');
    return undefined;
  }

  backup(action: string | undefined, method: string, body: Json, caller: Caller, query = new URLSearchParams()): Answer {
    const routes: Record<string, [string, 'owner' | 'first-run-or-owner' | 'signed-in', () => Answer]> = {
      settings: [method === 'PUT' ? 'PUT' : 'GET', 'owner', () => (method === 'PUT' ? this.save(body) : ok({ settings: this.settings() }))],
      run: ['POST', 'owner', () => this.run(String(body.target))],
      'file-saved': ['POST', 'owner', () => this.fileSaved(body)],
      download: ['GET', 'owner', () => this.download(query.get('ticket'))],
      auto: ['POST', 'owner', () => this.runAuto()],
      progress: ['GET', 'owner', () => ok({ stage: this.stage, target: null })],
      scheduler: ['POST', 'signed-in', () => this.startScheduler()],
      upload: ['POST', 'first-run-or-owner', () => this.receive(body)],
      open: ['POST', 'first-run-or-owner', () => this.open(body)],
      'save-file': ['POST', 'owner', () => this.savedByCore(body)],
      restore: ['POST', 'first-run-or-owner', () => this.restore(body)],
    };
    const route = action === undefined ? undefined : routes[action];
    if (!route) return refuse(404, 'Not found.');
    const [allowed, level, handle] = route;
    if (method !== allowed) return refuse(405, 'Method not allowed.');
    return this.gate(caller, level) ?? handle();
  }

  drive(action: string | undefined, method: string, caller: Caller): Answer {
    const routes: Record<string, [string, 'owner' | 'first-run-or-owner', () => Answer]> = {
      status: ['GET', 'first-run-or-owner', () => this.driveStatus()],
      connect: ['POST', 'first-run-or-owner', () => this.connect()],
      disconnect: ['POST', 'owner', () => this.disconnect()],
      files: ['GET', 'first-run-or-owner', () => this.listFiles()],
    };
    const route = action === undefined ? undefined : routes[action];
    if (!route) return refuse(404, 'Not found.');
    const [allowed, level, handle] = route;
    if (method !== allowed) return refuse(405, 'Method not allowed.');
    return this.gate(caller, level) ?? handle();
  }

  private save(body: Json): Answer {
    const allowed = ['password', 'auto', 'folder', 'lastBackupAt'];
    if (Object.keys(body).some((key) => !allowed.includes(key))) return refuse(400, 'These backup settings cannot be changed.');
    if ('password' in body && (typeof body.password !== 'string' || body.password.length < 6)) {
      return refuse(400, 'The backup password must be at least 6 characters.');
    }
    if ('auto' in body && !['off', 'drive', 'folder'].includes(body.auto as string)) {
      return refuse(400, 'Automatic backup must be off, drive or folder.');
    }
    if ('folder' in body && body.folder !== null && typeof body.folder !== 'string') {
      return refuse(400, 'The backup folder must be a text.');
    }
    if ('lastBackupAt' in body && body.lastBackupAt !== null) return refuse(400, 'Only null can be saved as the last backup time.');
    if (typeof body.password === 'string') {
      this.password = body.password;
      this.passwordLost = false;
    }
    if ('auto' in body) this.auto = body.auto as typeof this.auto;
    if ('folder' in body) this.folder = body.folder as string | null;
    if ('lastBackupAt' in body) this.lastBackupAt = null;
    return ok({ settings: this.settings() });
  }

  private record(label: string) {
    this.lastBackupAt = new Date().toISOString();
    this.lastBackupTarget = label;
    this.lastError = null;
  }

  // A failed run changes no setting; the sentence is what the tab shows.
  private attempt(target: string): { label: string } | { error: string; status?: number } {
    if (!this.password) return { error: 'Set a backup password first.' };
    if (target === 'drive') {
      if (!this.driveConnected) return { error: NOT_CONNECTED, status: 409 };
      const backup: FakeBackup = { password: this.password, createdAt: new Date().toISOString() };
      this.driveFiles.unshift({ id: `drive-${++this.serial}`, name: 'salon-backup.vlbackup', createdTime: backup.createdAt!, size: 1, backup });
      return { label: 'Google Drive' };
    }
    if (target === 'folder') {
      // The loopback server has no folder dialog, so never a granted folder.
      return this.folder ? { label: this.folder } : { error: 'Choose a backup folder first.' };
    }
    return { label: 'a file' };
  }

  private run(target: string): Answer {
    const outcome = this.attempt(target);
    if ('error' in outcome) return refuse(outcome.status ?? 400, outcome.error);
    if (target === 'drive' || target === 'folder') {
      this.record(outcome.label);
      return ok({ label: outcome.label, settings: this.settings() });
    }
    const ticket = `ticket-${++this.serial}`;
    this.made.set(ticket, fakeBackupFile({ password: this.password! }));
    return ok({ label: 'a file', ticket, file: { name: 'salon-2026-03-01.vlbackup', type: 'application/octet-stream' } });
  }

  /** The desktop's save: the core writes the made file where the dialog chose. */
  private savedByCore(body: Json): Answer {
    if (typeof body.ticket !== 'string' || !this.made.delete(body.ticket)) {
      return refuse(400, 'This backup file is no longer known. Save a backup again.');
    }
    this.record('a file');
    return ok({ settings: this.settings() });
  }

  /** The made file's bytes, once; its ticket then waits for file-saved. */
  private download(ticket: string | null): Answer {
    const bytes = ticket === null ? undefined : this.made.get(ticket);
    if (ticket === null || bytes === undefined) return refuse(400, 'This backup file is no longer known. Save a backup again.');
    this.made.delete(ticket);
    this.tickets.add(ticket);
    return { status: 200, body: {}, bytes };
  }

  private fileSaved(body: Json): Answer {
    if (typeof body.ticket !== 'string' || !this.tickets.delete(body.ticket)) {
      return refuse(400, 'This backup file is no longer known. Save a backup again.');
    }
    this.record('a file');
    return ok({ settings: this.settings() });
  }

  private runAuto(): Answer {
    const last = this.lastBackupAt === null ? NaN : Date.parse(this.lastBackupAt);
    if (this.auto === 'off' || !this.password || Date.now() - last < DAY_MS) {
      return ok({ result: 'skipped', settings: this.settings() });
    }
    const outcome = this.attempt(this.auto);
    if ('error' in outcome) {
      this.lastError = `${new Date().toLocaleString()}: ${outcome.error}`;
      return ok({ result: 'failed', settings: this.settings() });
    }
    this.record(outcome.label);
    return ok({ result: 'done', settings: this.settings() });
  }

  private startScheduler(): Answer {
    const started = !this.schedulerStarted;
    this.schedulerStarted = true;
    return ok({ started });
  }

  /** Files received and not opened yet, by handle, as binary text. */
  readonly uploads = new Map<string, string>();

  private receive(body: Json): Answer {
    const binary = typeof body.bytes === 'string' ? decodeBase64(body.bytes) : undefined;
    if (binary === undefined) return refuse(400, 'The backup file did not arrive whole. Please try again.');
    const upload = `upload-${++this.serial}`;
    this.uploads.set(upload, binary);
    return ok({ upload });
  }

  private open(body: Json): Answer {
    if (typeof body.password !== 'string' || body.password === '') return refuse(400, 'Type the backup password.');
    let found: FakeBackup | string;
    if (typeof body.upload === 'string') {
      const binary = this.uploads.get(body.upload);
      if (binary === undefined) return refuse(400, 'Choose the backup file again.');
      found = readBackup(binary, body.password);
    } else if (typeof body.driveFileId === 'string') {
      if (!this.driveConnected) return refuse(409, NOT_CONNECTED);
      const file = this.driveFiles.find((entry) => entry.id === body.driveFileId);
      if (!file) return refuse(502, 'Google Drive error (404)');
      found = !file.backup ? NOT_A_BACKUP : file.backup.password === body.password ? file.backup : WRONG_PASSWORD;
    } else {
      return refuse(400, 'Choose a backup file first.');
    }
    if (typeof found === 'string') return refuse(400, found);
    const handle = `handle-${++this.serial}`;
    this.opened.set(handle, found);
    return ok({ handle, summary: summaryOf(found) });
  }

  private restore(body: Json): Answer {
    const handle = typeof body.handle === 'string' ? body.handle : '';
    if (!this.opened.has(handle)) return refuse(400, 'Open the backup again before restoring.');
    this.restored.push(handle);
    this.opened.delete(handle);
    this.schedulerStarted = false;
    return ok({ restored: true, counts: [] });
  }

  private driveStatus(): Answer {
    return ok({
      connected: this.driveConnected,
      account: this.driveConnected ? (this.driveAccount ?? 'Google Drive') : null,
      signIn: this.signIn,
    });
  }

  private connect(): Answer {
    const outcome = this.signInOutcome;
    if (outcome.state === 'done') {
      this.driveConnected = true;
      this.driveAccount = outcome.account;
      this.signIn = { state: 'done', error: null };
    } else {
      this.signIn = outcome.state === 'failed' ? { state: 'failed', error: outcome.error } : { state: 'waiting', error: null };
    }
    return ok({ url: `https://cloud.test/oauth/google/start?state=${'0'.repeat(48)}`, signInKey: '1'.repeat(48) });
  }

  private disconnect(): Answer {
    this.driveConnected = false;
    this.driveAccount = null;
    return ok({ connected: false });
  }

  private listFiles(): Answer {
    if (!this.driveConnected) return refuse(409, NOT_CONNECTED);
    return ok({ files: this.driveFiles.map(({ id, name, createdTime, size }) => ({ id, name, createdTime, size })) });
  }
}
