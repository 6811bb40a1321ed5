// @vitest-environment node
// The same requests, in the same order, to the test core and to a real velmora-server on a
// fresh data folder: the answers must agree, so page tests never pass against a core that
// answers differently. Skipped when the server has not been built.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { CoreState, type Json } from './coreRoutes';

const serverPath = path.resolve(__dirname, process.env.VELMORA_SERVER ?? '../../build/default/server/velmora-server');

interface Step {
  why: string;
  method: string;
  path: string;
  body?: Json;
  /** Whose token goes along: nobody, the owner from the setup, or the staff member signed in at "login staff". */
  as?: 'owner' | 'staff';
  /** Asks for the changes of `path`'s table since the version named by the tag of its read under this name. */
  since?: string;
  /** Keeps the tag of this read under this name. */
  tag?: string;
}

const GUEST_BOOKING = {
  id: 'ap-2',
  clientName: ' Meena ',
  mobile: '98765 43210',
  village: 'Ooty',
  service: 'Haircut',
  stylist: 'Priya Sharma',
  date: '2026-03-05',
  time: '10:30 AM',
  durationMinutes: 30,
  price: 300,
  status: 'confirmed',
  paymentMethod: 'cash',
  paymentStatus: 'paid',
  customerId: 'cust-9',
};

const SETUP: Step = {
  why: 'setup',
  method: 'POST',
  path: '/api/auth/setup',
  body: { salonName: 'Willow & Wax', ownerName: 'Asha Rao', phone: '', userId: 'owner', password: '582914' },
};

// A table read again for what changed since a version the reader holds.
const CHANGE_STEPS: Step[] = [
  SETUP,
  { why: 'empty table', method: 'GET', path: '/api/data/inventory_items', as: 'owner', tag: 'empty' },
  ...['i-1', 'i-2', 'i-3'].map((id) => ({ why: `new ${id}`, method: 'POST', path: '/api/data/inventory_items', body: { id, stock: 1 }, as: 'owner' as const })),
  { why: 'changes since empty', method: 'GET', path: '/api/data/inventory_items', as: 'owner', since: 'empty', tag: 'three' },
  { why: 'changes since just now', method: 'GET', path: '/api/data/inventory_items', as: 'owner', since: 'three' },
  { why: 'update', method: 'PUT', path: '/api/data/inventory_items', body: { id: 'i-2', stock: 5 }, as: 'owner' },
  { why: 'delete', method: 'DELETE', path: '/api/data/inventory_items?id=i-1', as: 'owner' },
  { why: 'another new', method: 'POST', path: '/api/data/inventory_items', body: { id: 'i-4', stock: 2 }, as: 'owner' },
  { why: 'changes since three', method: 'GET', path: '/api/data/inventory_items', as: 'owner', since: 'three' },
  { why: 'changes since a version never answered', method: 'GET', path: '/api/data/inventory_items?changedSince=nope', as: 'owner' },
];

const STEPS: Step[] = [
  { why: 'health', method: 'GET', path: '/api/health' },
  { why: 'status before setup', method: 'GET', path: '/api/auth/status' },
  SETUP,
  { why: 'private table without a session', method: 'GET', path: '/api/data/bills' },
  { why: 'public table without a session', method: 'GET', path: '/api/data/services' },
  { why: 'a stylist to book', method: 'POST', path: '/api/data/staff', body: { id: 'st-1', name: 'Priya Sharma', role: 'Stylist', status: 'available' }, as: 'owner' },
  { why: 'booking request for a stylist not listed', method: 'POST', path: '/api/data/appointments', body: { ...GUEST_BOOKING, id: 'ap-4', stylist: 'priya sharma' } },
  { why: 'booking request without its fields', method: 'POST', path: '/api/data/appointments', body: { id: 'ap-1', status: 'confirmed' } },
  { why: 'booking request', method: 'POST', path: '/api/data/appointments', body: GUEST_BOOKING },
  { why: 'booking at a time just taken', method: 'POST', path: '/api/data/appointments', body: { ...GUEST_BOOKING, id: 'ap-3', paid: true } },
  { why: 'other write without a session', method: 'POST', path: '/api/data/feedback', body: { id: 'fb-1' } },
  { why: 'unknown table', method: 'GET', path: '/api/data/nope', as: 'owner' },
  { why: 'internal table', method: 'GET', path: '/api/data/users', as: 'owner' },
  { why: 'new bill', method: 'POST', path: '/api/data/bills', body: { id: 'bill-1', date: '2026-03-05', billNumber: 'X-1', totalAmount: 1500 }, as: 'owner' },
  { why: 'second bill', method: 'POST', path: '/api/data/bills', body: { id: 'bill-2', date: '2026-03-06', totalAmount: 200 }, as: 'owner' },
  { why: 'same id again', method: 'POST', path: '/api/data/bills', body: { id: 'bill-1' }, as: 'owner' },
  { why: 'id with a space', method: 'POST', path: '/api/data/bills', body: { id: 'bill 3' }, as: 'owner' },
  { why: 'numeric id', method: 'POST', path: '/api/data/expenses', body: { id: 5 }, as: 'owner' },
  { why: 'update keeps the number', method: 'PUT', path: '/api/data/bills', body: { id: 'bill-1', billNumber: 'X-9', totalAmount: 1600 }, as: 'owner' },
  { why: 'update of an unknown id', method: 'PUT', path: '/api/data/bills', body: { id: 'bill-9' }, as: 'owner' },
  { why: 'list in record order', method: 'GET', path: '/api/data/bills', as: 'owner' },
  { why: 'delete without id', method: 'DELETE', path: '/api/data/bills', as: 'owner' },
  { why: 'delete', method: 'DELETE', path: '/api/data/bills?id=bill-2', as: 'owner' },
  { why: 'delete of nothing', method: 'DELETE', path: '/api/data/bills?id=bill-7', as: 'owner' },
  { why: 'post to a singleton', method: 'POST', path: '/api/data/settings', body: { salonName: 'X' }, as: 'owner' },
  { why: 'delete a singleton', method: 'DELETE', path: '/api/data/shop_status?id=singleton', as: 'owner' },
  { why: 'store a singleton', method: 'PUT', path: '/api/data/shop_status', body: { isOpen: false }, as: 'owner' },
  { why: 'read a singleton', method: 'GET', path: '/api/data/shop_status' },
  { why: 'singleton never stored', method: 'GET', path: '/api/data/permissions' },
  { why: 'unknown method', method: 'PATCH', path: '/api/data/bills', body: { id: 'bill-1' }, as: 'owner' },
  { why: 'body that is no object', method: 'PUT', path: '/api/data/customers', as: 'owner' },
  // Before another account signs in: one device at a time, so that ends the owner's session.
  { why: 'dashboard figures', method: 'GET', path: '/api/figures/dashboard?today=2026-03-05', as: 'owner' },
  { why: 'dashboard figures of a day that is none', method: 'GET', path: '/api/figures/dashboard?today=2026-02-30', as: 'owner' },
  { why: 'revenue figures', method: 'GET', path: '/api/figures/revenue?from=2026-03-01&to=2026-03-31', as: 'owner' },
  { why: 'revenue figures of a range that ends before it starts', method: 'GET', path: '/api/figures/revenue?from=2026-03-31&to=2026-03-01', as: 'owner' },
  { why: 'unknown figures', method: 'GET', path: '/api/figures/nope', as: 'owner' },
  { why: 'confirmation list', method: 'GET', path: '/api/figures/bookings?today=2026-03-05&from=0&count=10', as: 'owner' },
  { why: 'confirmation list past its end', method: 'GET', path: '/api/figures/bookings?today=2026-03-05&from=40&count=10', as: 'owner' },
  { why: 'confirmation list of no lines', method: 'GET', path: '/api/figures/bookings?today=2026-03-05&count=0', as: 'owner' },
  { why: 'the bookings of a range of days', method: 'GET', path: '/api/figures/day-bookings?from=2026-03-01&to=2026-03-31', as: 'owner' },
  { why: 'the bookings of a day without any', method: 'GET', path: '/api/figures/day-bookings?from=2026-02-01&to=2026-02-01', as: 'owner' },
  { why: 'the bookings of days that end before they start', method: 'GET', path: '/api/figures/day-bookings?from=2026-03-31&to=2026-03-01', as: 'owner' },
  { why: 'the bookings of 63 days', method: 'GET', path: '/api/figures/day-bookings?from=2026-03-01&to=2026-05-02', as: 'owner' },
  { why: 'past bills', method: 'GET', path: '/api/figures/bills?from=0&count=10', as: 'owner' },
  { why: 'past bills past their end', method: 'GET', path: '/api/figures/bills?from=40', as: 'owner' },
  { why: 'past bills of a part too long', method: 'GET', path: '/api/figures/bills?count=501', as: 'owner' },
  { why: 'payments figures', method: 'GET', path: '/api/figures/payments?today=2026-03-05', as: 'owner' },
  { why: 'payments figures of a day that is none', method: 'GET', path: '/api/figures/payments?today=2026-13-01', as: 'owner' },
  { why: 'highest bill number of a year', method: 'GET', path: '/api/figures/bill-number?year=2026', as: 'owner' },
  { why: 'highest bill number of a year that is none', method: 'GET', path: '/api/figures/bill-number?year=26', as: 'owner' },
  { why: 'staff work figures', method: 'GET', path: '/api/figures/staff?day=2026-03-05&month=2026-03', as: 'owner' },
  { why: 'staff work figures of a month that is none', method: 'GET', path: '/api/figures/staff?day=2026-03-05&month=2026-13', as: 'owner' },
  { why: 'expenses with their totals', method: 'GET', path: '/api/figures/expenses?from=0&count=10', as: 'owner' },
  { why: 'expenses of a part that is none', method: 'GET', path: '/api/figures/expenses?from=-1', as: 'owner' },
  { why: 'customers merged', method: 'GET', path: '/api/figures/customers', as: 'owner' },
  { why: 'one customer', method: 'GET', path: '/api/figures/customer?mobile=98765%2043210', as: 'owner' },
  { why: 'customers without a mobile', method: 'GET', path: '/api/figures/customer?mobile=', as: 'owner' },
  { why: 'a customer not named', method: 'GET', path: '/api/figures/customer', as: 'owner' },
  { why: 'a log entry', method: 'POST', path: '/api/data/whatsapp_log', body: { id: 'wa-1', customerName: 'Meena', status: 'failed' }, as: 'owner' },
  { why: 'a later log entry', method: 'POST', path: '/api/data/whatsapp_log', body: { id: 'wa-2', customerName: 'Asha', status: 'sent' }, as: 'owner' },
  { why: 'the log newest first', method: 'GET', path: '/api/figures/messages?from=0&count=10', as: 'owner' },
  { why: 'the log past its end', method: 'GET', path: '/api/figures/messages?from=5', as: 'owner' },
  { why: 'the log of a part that is none', method: 'GET', path: '/api/figures/messages?count=0', as: 'owner' },
  { why: 'the log ids', method: 'GET', path: '/api/figures/message-ids', as: 'owner' },
  { why: 'the last visits', method: 'GET', path: '/api/figures/last-visits', as: 'owner' },
  { why: 'the last visits written to', method: 'POST', path: '/api/figures/last-visits', as: 'owner' },
  { why: 'new staff account', method: 'POST', path: '/api/users', body: { userId: 'sam.k', name: 'Sam Kumar', role: 'staff', password: 'plait-4729' }, as: 'owner' },
  { why: 'taken user id', method: 'POST', path: '/api/users', body: { userId: 'SAM.K', name: 'Sam', role: 'staff', password: 'plait-4729' }, as: 'owner' },
  { why: 'wrong password', method: 'POST', path: '/api/auth/login', body: { userId: 'sam.k', password: 'plait-0000' } },
  { why: 'login staff', method: 'POST', path: '/api/auth/login', body: { userId: 'sam.k', password: 'plait-4729' } },
  { why: 'staff reads what staff may', method: 'GET', path: '/api/data/customers', as: 'staff' },
  { why: 'staff reads expenses', method: 'GET', path: '/api/data/expenses', as: 'staff' },
  { why: 'figures without a session', method: 'GET', path: '/api/figures/dashboard?today=2026-03-05' },
  { why: 'staff reads the figures', method: 'GET', path: '/api/figures/dashboard?today=2026-03-06', as: 'staff' },
  { why: 'staff reads the payments figures', method: 'GET', path: '/api/figures/payments?today=2026-03-05', as: 'staff' },
  { why: 'staff reads the staff work figures', method: 'GET', path: '/api/figures/staff?day=2026-03-05&month=2026-03', as: 'staff' },
  { why: 'staff reads the expenses list', method: 'GET', path: '/api/figures/expenses', as: 'staff' },
  { why: 'staff reads the customers', method: 'GET', path: '/api/figures/customers', as: 'staff' },
  { why: 'staff reads the log', method: 'GET', path: '/api/figures/messages?count=1', as: 'staff' },
  { why: 'staff reads the log ids', method: 'GET', path: '/api/figures/message-ids', as: 'staff' },
  { why: 'staff reads the bookings of days', method: 'GET', path: '/api/figures/day-bookings?from=2026-03-01&to=2026-03-14', as: 'staff' },
  { why: 'the bookings of days without a session', method: 'GET', path: '/api/figures/day-bookings?from=2026-03-01&to=2026-03-14' },
  { why: 'the log without a session', method: 'GET', path: '/api/figures/messages' },
  { why: 'the log ids without a session', method: 'GET', path: '/api/figures/message-ids' },
  { why: 'staff reads the last visits', method: 'GET', path: '/api/figures/last-visits', as: 'staff' },
  { why: 'the last visits without a session', method: 'GET', path: '/api/figures/last-visits' },
  { why: 'bill number without a session', method: 'GET', path: '/api/figures/bill-number?year=2026' },
  { why: 'staff writes a bill', method: 'POST', path: '/api/data/bills', body: { id: 'bill-5' }, as: 'staff' },
  { why: 'staff lists accounts', method: 'GET', path: '/api/users', as: 'staff' },
  { why: 'staff reads the activity log', method: 'GET', path: '/api/audit', as: 'staff' },
  { why: 'the owner reads the activity log', method: 'GET', path: '/api/audit', as: 'owner' },
  { why: 'me', method: 'GET', path: '/api/auth/me', as: 'staff' },
  { why: 'staff reads the backup settings', method: 'GET', path: '/api/backup/settings', as: 'staff' },
  { why: 'backup settings before any', method: 'GET', path: '/api/backup/settings', as: 'owner' },
  { why: 'short backup password', method: 'PUT', path: '/api/backup/settings', body: { password: '12345' }, as: 'owner' },
  { why: 'unknown backup setting', method: 'PUT', path: '/api/backup/settings', body: { salonName: 'X' }, as: 'owner' },
  { why: 'unknown automatic target', method: 'PUT', path: '/api/backup/settings', body: { auto: 'weekly' }, as: 'owner' },
  { why: 'backup without a password', method: 'POST', path: '/api/backup/run', body: { target: 'file' }, as: 'owner' },
  { why: 'backup password', method: 'PUT', path: '/api/backup/settings', body: { password: 'plait-4729' }, as: 'owner' },
  { why: 'folder backup without a folder', method: 'POST', path: '/api/backup/run', body: { target: 'folder' }, as: 'owner' },
  { why: 'automatic backup while off', method: 'POST', path: '/api/backup/auto', as: 'owner' },
  { why: 'a saved file never made', method: 'POST', path: '/api/backup/file-saved', body: { ticket: 'nope' }, as: 'owner' },
  { why: 'a download never made', method: 'GET', path: '/api/backup/download?ticket=nope', as: 'owner' },
  { why: 'staff downloads a backup', method: 'GET', path: '/api/backup/download?ticket=nope', as: 'staff' },
  { why: 'open without a file', method: 'POST', path: '/api/backup/open', body: { password: 'plait-4729' }, as: 'owner' },
  { why: 'open a file that is no backup', method: 'POST', path: '/api/backup/open', body: { password: 'plait-4729', file: 'AAAA' }, as: 'owner' },
  { why: 'open without a password', method: 'POST', path: '/api/backup/open', body: { password: '', file: 'AAAA' }, as: 'owner' },
  { why: 'staff opens a backup', method: 'POST', path: '/api/backup/open', body: { password: 'plait-4729', file: 'AAAA' }, as: 'staff' },
  { why: 'restore without an opened backup', method: 'POST', path: '/api/backup/restore', body: { handle: 'nope' }, as: 'owner' },
  { why: 'Drive before any sign-in', method: 'GET', path: '/api/drive/status', as: 'owner' },
  { why: 'staff asks for Drive', method: 'GET', path: '/api/drive/status', as: 'staff' },
  { why: 'Drive files without a connection', method: 'GET', path: '/api/drive/files', as: 'owner' },
  { why: 'open from Drive without a connection', method: 'POST', path: '/api/backup/open', body: { password: 'plait-4729', driveFileId: 'abc' }, as: 'owner' },
  { why: 'Drive backup without a connection', method: 'POST', path: '/api/backup/run', body: { target: 'drive' }, as: 'owner' },
  { why: 'staff disconnects Drive', method: 'POST', path: '/api/drive/disconnect', as: 'staff' },
  // The cloud service cannot be reached from tests: every call to it fails with the core's sentence.
  { why: 'booking status without a session', method: 'GET', path: '/api/booking/status' },
  { why: 'staff reads the booking status', method: 'GET', path: '/api/booking/status', as: 'staff' },
  { why: 'booking status before any publication', method: 'GET', path: '/api/booking/status', as: 'owner' },
  { why: 'booking switch that is no yes or no', method: 'POST', path: '/api/booking/publish', body: { enabled: 'yes' }, as: 'owner' },
  { why: 'publish without the cloud', method: 'POST', path: '/api/booking/publish', body: { enabled: true }, as: 'owner' },
  { why: 'pull without the cloud', method: 'POST', path: '/api/booking/pull', as: 'owner' },
  { why: 'background run by staff', method: 'POST', path: '/api/booking/run', as: 'staff' },
  { why: 'booking status after failed calls', method: 'GET', path: '/api/booking/status', as: 'owner' },
  { why: 'run read as a page', method: 'GET', path: '/api/booking/run', as: 'staff' },
  { why: 'unknown booking action', method: 'POST', path: '/api/booking/sync', as: 'owner' },
];

// Fields that differ by nature: times, generated ids and tokens.
function normal(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(normal);
  if (typeof value !== 'object' || value === null) return value;
  const out: Json = {};
  for (const [key, field] of Object.entries(value)) {
    if (['session', 'createdAt', 'updatedAt', 'at', 'passwordHash'].includes(key)) continue;
    out[key] = key === 'id' && typeof field === 'string' && /^(user|audit)-/.test(field) ? '<id>' : normal(field);
    // The removed ids are a set.
    if (key === 'removed' && Array.isArray(field)) out[key] = [...(field as unknown[])].sort();
  }
  return out;
}

interface Answer {
  status: number;
  body: unknown;
  etag?: string | null;
}

type Send = (step: Step, token?: string) => Promise<Answer>;

async function runAll(send: Send, steps = STEPS): Promise<Answer[]> {
  const tokens: Record<string, string | undefined> = {};
  const tags: Record<string, string> = {};
  const answers: Answer[] = [];
  for (const held of steps) {
    const version = held.since === undefined ? undefined : tags[held.since]?.replace(/^"(.*)"$/, '$1');
    const step = version === undefined ? held : { ...held, path: `${held.path}?changedSince=${encodeURIComponent(version)}` };
    const answer = await send(step, step.as ? tokens[step.as] : undefined);
    if (step.tag && answer.etag) tags[step.tag] = answer.etag;
    const session = (answer.body as { session?: { token?: string } }).session;
    if (step.why === 'setup') tokens.owner = session?.token;
    if (step.why === 'login staff') tokens.staff = session?.token;
    answers.push({ status: answer.status, body: normal(answer.body) });
  }
  return answers;
}

let server: ChildProcess | undefined;
let base = '';
let dataDir = '';

async function startServer(folder: string): Promise<{ child: ChildProcess; base: string }> {
  const child = spawn(serverPath, ['--listen', '127.0.0.1:0', '--data-dir', folder], { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise<string>((resolve, reject) => {
    child.once('error', reject);
    createInterface({ input: child.stdout! }).once('line', resolve);
  });
  return { child, base: line.replace('Listening on ', '') };
}

const sendTo =
  (at: string): Send =>
  async (step, token) => {
    const headers: Record<string, string> = { 'X-Velmora-Api': '1', 'Content-Type': 'application/json' };
    if (token) headers.Authorization = `Bearer ${token}`;
    const response = await fetch(at + step.path, {
      method: step.method,
      headers,
      body: step.body === undefined || step.method === 'GET' ? undefined : JSON.stringify(step.body),
    });
    // A 304 has no body.
    const body: unknown = response.status === 304 ? {} : await response.json();
    return { status: response.status, body, etag: response.headers.get('ETag') };
  };

const sendToFake =
  (core: CoreState): Send =>
  async (step, token) => {
    const { status, body, headers } = core.answer({ method: step.method, path: step.path, body: step.body && JSON.stringify(step.body), token });
    return { status, body, etag: headers?.ETag };
  };

describe.skipIf(!existsSync(serverPath))('the test core answers like velmora-server', () => {
  beforeAll(async () => {
    dataDir = mkdtempSync(path.join(tmpdir(), 'velmora-contract-'));
    ({ child: server, base } = await startServer(dataDir));
  }, 30_000);

  afterAll(() => {
    server?.kill('SIGTERM');
    rmSync(dataDir, { recursive: true, force: true });
  });

  it('for every step of a salon\'s first day', async () => {
    const real = await runAll(sendTo(base));
    const fake = await runAll(sendToFake(new CoreState()));
    STEPS.forEach((step, i) => expect({ step: step.why, ...fake[i] }).toEqual({ step: step.why, ...real[i] }));
  }, 60_000);

  it('for a table read again for what changed since a version', async () => {
    const folder = mkdtempSync(path.join(tmpdir(), 'velmora-contract-'));
    const { child, base: at } = await startServer(folder);
    try {
      const real = await runAll(sendTo(at), CHANGE_STEPS);
      const fake = await runAll(sendToFake(new CoreState()), CHANGE_STEPS);
      CHANGE_STEPS.forEach((step, i) => expect({ step: step.why, ...fake[i] }).toEqual({ step: step.why, ...real[i] }));
    } finally {
      child.kill('SIGTERM');
      rmSync(folder, { recursive: true, force: true });
    }
  }, 60_000);
});
