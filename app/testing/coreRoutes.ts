// The answers of the core's local API, kept in memory: accounts, users, data
// routes (access rules from the shared rules file), the activity log and the
// online booking sync (over a stand-in for the cloud service). The
// contract test runs the same requests against velmora-server, so keep both in step.
import rules from '../../assets/access-rules.json';
import { normalizePermissions, type ModuleId, type Role } from '../auth/access';
import { BackupCore } from './backupRoutes';
import { isBillYear } from '../pages/billing/billNumbers';
import type { CustomerSegment } from '../pages/customers/customerList';
import {
  BAD_BILL_YEAR,
  BAD_CUSTOMER,
  BAD_FIGURES_DAY,
  BAD_WINDOW,
  billNumberAnswer,
  billsAnswer,
  bookingsAnswer,
  customerHistoryAnswer,
  CUSTOMER_SEGMENT_IDS,
  customersAnswer,
  dashboardAnswer,
  dayBookingsAnswer,
  expensesAnswer,
  isBookingRange,
  isFiguresDay,
  isFiguresMonth,
  lastVisitsAnswer,
  messageIdsAnswer,
  messagesAnswer,
  paymentsAnswer,
  revenueAnswer,
  staffWorkAnswer,
  windowNumber,
} from './figuresRoutes';

export type Json = Record<string, unknown>;
export interface Answer {
  status: number;
  body: Json;
  /** A file answer's bytes, sent in place of the body. */
  bytes?: Uint8Array<ArrayBuffer>;
  headers?: Record<string, string>;
}
export interface CoreRequest {
  method: string;
  path: string;
  /** The JSON text sent, if any. */
  body?: string;
  token?: string;
  ifNoneMatch?: string;
}

export interface FakeAccount {
  id: string;
  userId: string;
  name: string;
  role: string;
  password: string;
  active?: boolean;
  createdAt?: string;
}

export interface AuditRecord {
  id: string;
  table: string;
  recordId: string;
  action: string;
  at: string;
  by?: { userId?: unknown; name?: unknown; role?: unknown };
  before?: Json;
  restoredAt?: string;
}

export type Rows = Record<string, Json[]>;

/** The cloud service behind the booking routes; unreachable, as in tests of the real server, unless a test says so. */
export interface BookingCloud {
  online: boolean;
  /** The page address the service answers to a publication. */
  url: string;
  /** The address handed out with the device's registration, shown before the first publication. */
  registeredUrl: string | null;
  /** Appointments waiting to be pulled, as the core would store them. */
  waiting: Json[];
}

const BOOKING_ACTIONS: Record<string, string> = { status: 'GET', publish: 'POST', pull: 'POST', run: 'POST' };

type Rule = 'any' | 'owner' | readonly string[];
interface TableRule {
  read: Rule;
  write: Rule;
  remove?: Rule;
}
const TABLE_RULES = rules.tableRules as Record<string, TableRule>;
const SINGLETONS = new Set<string>(rules.singletonTables);
const AUDITED = new Set(['bills', 'expenses']);
const RECORD_ID = /^[\w:.-]{1,100}$/;
const MAX_ROW_CHARS = 1_000_000;
const ROW_LIMITS: Record<string, number> = { settings: 4_000_000, gallery_images: 4_000_000 };

const ok = (body: Json): Answer => ({ status: 200, body });

/** One version of a table: its ids in list order, each with its row's JSON text. */
type TableVersion = readonly (readonly [string, string])[];

const versionOfRows = (rows: readonly Json[]): TableVersion => rows.map((row) => [String(row.id), JSON.stringify(row)] as const);
const sameVersion = (a: TableVersion, b: TableVersion) => a.length === b.length && a.every(([id, text], i) => b[i]?.[0] === id && b[i]?.[1] === text);

/**
 * What changed from `old` to `rows`, such that dropping `removed`, replacing in place the
 * `changed` rows still held and appending the others gives `rows` in its order: the rows
 * that keep the old order stay in place, every later one is removed (when held) and appended.
 */
function changesSince(old: TableVersion, rows: readonly Json[]): { changed: Json[]; removed: string[] } {
  const now = new Set(rows.map((row) => String(row.id)));
  const before = new Map(old);
  const kept = old.filter(([id]) => now.has(id));
  let inPlace = 0;
  while (inPlace < rows.length && kept[inPlace]?.[0] === String(rows[inPlace]?.id)) inPlace += 1;
  const removed = old.filter(([id]) => !now.has(id)).map(([id]) => id);
  const changed: Json[] = [];
  rows.forEach((row, i) => {
    const id = String(row.id);
    if (i >= inPlace && before.has(id)) removed.push(id);
    if (i >= inPlace || before.get(id) !== JSON.stringify(row)) changed.push(row);
  });
  return { changed, removed };
}
const refuse = (status: number, error: string): Answer => ({ status, body: { error } });
const NOT_LOGGED_IN = refuse(401, 'Not logged in.');
const NO_INTERNET = refuse(502, 'No internet connection.');
const NOT_REGISTERED = refuse(502, 'This device is not registered for online booking yet. Connect to the internet and try again.');

// Feedback sent without a session, as the core keeps it: three fields under a new id.
function customerFeedback(body: Json, serial: number): { row: Json } | { error: string } {
  const name = typeof body.customerName === 'string' ? body.customerName.trim() : '';
  const comment = typeof body.comment === 'string' ? body.comment.trim() : '';
  const rating = body.rating;
  if (name === '' || name.length > 80) return { error: 'Please enter your name (up to 80 characters).' };
  if (typeof rating !== 'number' || !Number.isInteger(rating) || rating < 1 || rating > 5) {
    return { error: 'Please choose a rating from 1 to 5 stars.' };
  }
  if (comment === '' || comment.length > 1000) return { error: 'Please write a comment (up to 1000 characters).' };
  return { row: { id: `fb-${Date.now()}${serial}`, customerName: name, rating, comment } };
}

const BOOKING_TEXTS: readonly [string, number, string][] = [
  ['clientName', 80, 'Please enter your name (up to 80 characters).'],
  ['mobile', 20, 'Please enter your phone number (up to 20 characters).'],
  ['village', 80, 'Please enter your village or town (up to 80 characters).'],
  ['service', 2000, 'Please choose at least one service.'],
  ['stylist', 80, 'Please choose a stylist.'],
];
const SLOT_LABELS = new Set(
  Array.from({ length: 19 }, (_, i) => {
    const minutes = 600 + i * 30;
    const hour = Math.floor(minutes / 60);
    const twelve = hour > 12 ? hour - 12 : hour;
    return `${String(twelve).padStart(2, '0')}:${minutes % 60 === 0 ? '00' : '30'} ${hour >= 12 ? 'PM' : 'AM'}`;
  }),
);
const BOOKING_METHODS = new Set(['cash', 'upi', 'card', 'online', 'bank-transfer', 'other']);
export const SLOT_TAKEN = 'That time was just taken. Please choose another time.';
const isAmount = (value: unknown, max: number) => typeof value === 'number' && Number.isFinite(value) && value >= 0 && value <= max;

/** A guest's booking as the core keeps it: only the wizard's fields, pending, within their limits. */
function customerBooking(body: Json): { row: Json } | { error: string } {
  const row: Json = { id: body.id };
  for (const [field, max, error] of BOOKING_TEXTS) {
    const text = typeof body[field] === 'string' ? (body[field] as string).trim() : '';
    if (text === '' || text.length > max) return { error };
    row[field] = text;
  }
  if (typeof body.date !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(body.date)) return { error: 'Please choose a day.' };
  row.date = body.date;
  if (typeof body.time !== 'string' || !SLOT_LABELS.has(body.time)) return { error: 'Please choose a time.' };
  row.time = body.time;
  if (!isAmount(body.durationMinutes, 1440) || !isAmount(body.price, 10_000_000)) return { error: 'Please choose at least one service.' };
  row.durationMinutes = body.durationMinutes;
  row.price = body.price;
  row.status = 'pending';
  if (typeof body.paymentMethod !== 'string' || !BOOKING_METHODS.has(body.paymentMethod)) return { error: 'Please choose how you will pay.' };
  row.paymentMethod = body.paymentMethod;
  row.paymentStatus = 'pending';
  return { row };
}

export const UNLISTED_STYLIST = 'Please choose a stylist from the list.';
const ANY_STYLIST = 'Any';

/** A guest names "Any" or a stylist as the portal lists them; the booking keeps the stored name. */
function listedStylist(wanted: unknown, staff: Json[]): string | null {
  const name = typeof wanted === 'string' ? wanted.trim() : '';
  if (name === ANY_STYLIST) return name;
  const member = staff.find((row) => row.status !== 'inactive' && typeof row.name === 'string' && row.name.trim() === name);
  return member ? (member.name as string) : null;
}

/** A new appointment on a stylist's day and time held by one that is not cancelled; "Any" holds nothing. */
const holdsSlot = (held: Json, booking: Json) =>
  booking.stylist !== ANY_STYLIST &&
  held.status !== 'cancelled' &&
  held.stylist === booking.stylist &&
  held.date === booking.date &&
  held.time === booking.time;

const publicFeedback = (row: Json): Json => ({
  id: row.id,
  customerName: row.customerName,
  rating: row.rating,
  comment: row.comment,
});
const NO_PERMISSION = refuse(403, 'You do not have permission to do that.');

const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);

function ruleAllows(rule: Rule | undefined, role: string, permissions: ReturnType<typeof normalizePermissions>) {
  if (rule === undefined) return false;
  if (rule === 'any') return true;
  if (role === 'owner') return true;
  if (rule === 'owner') return false;
  const row = permissions[role as Role];
  return row !== undefined && rule.some((module) => row[module as ModuleId]);
}

export class CoreState {
  readonly tables = new Map<string, Json[]>();
  readonly singletons = new Map<string, Json>();
  readonly users: Required<FakeAccount>[];
  readonly audit: AuditRecord[];
  readonly backup = new BackupCore();
  readonly bookingCloud: BookingCloud = { online: false, url: 'https://book.velmora.test/s/salon-1', registeredUrl: null, waiting: [] };
  /** The core's record of the last publication and pull. */
  bookingSync: Json = {};
  /** A data file start-up could not use: every route but health and store answers it. */
  storeFault: { kind: 'damaged' | 'empty'; sentence: string } | null = null;
  private readonly tokens = new Map<string, string>();
  private nextToken = 0;
  private nextId = 0;
  private billCounter = 0;
  private readonly versions = new Map<string, TableVersion[]>();

  constructor(accounts: FakeAccount[] = [], tables: Rows = {}, audit: AuditRecord[] = []) {
    this.users = accounts.map((a) => ({ active: true, createdAt: '2026-01-05T10:00:00.000Z', ...a }));
    for (const [name, rows] of Object.entries(tables)) {
      if (SINGLETONS.has(name)) this.singletons.set(name, (rows[0] ?? {}) as Json);
      else this.tables.set(name, rows.map((row) => ({ ...row })));
    }
    this.audit = audit;
  }

  /** A session token for this account, as a sign-in would hand out. One device: older tokens end. */
  sessionFor(id: string) {
    this.tokens.clear();
    const token = `token-${++this.nextToken}`;
    this.tokens.set(token, id);
    return { token, expiresAt: Date.now() + 3_600_000, remembered: true };
  }

  endSessions() {
    this.tokens.clear();
  }

  private caller(token?: string) {
    const id = token === undefined ? undefined : this.tokens.get(token);
    return this.users.find((u) => u.id === id && u.active);
  }

  private account(u: Required<FakeAccount>): Json {
    const shown: Json = { ...u };
    delete shown.password;
    // Present to show that the interface never keeps what comes in.
    return { ...shown, passwordHash: 'hash-from-the-wire' };
  }

  answer(request: CoreRequest): Answer {
    const url = new URL(request.path, 'http://core.test');
    let body: unknown = {};
    if (request.body !== undefined && request.body !== '') {
      try {
        body = JSON.parse(request.body);
      } catch {
        return refuse(400, 'Invalid JSON body.');
      }
    }
    const [api, area, action] = url.pathname.split('/').filter(Boolean);
    if (api !== 'api') return refuse(404, 'Not found.');
    const me = this.caller(request.token);
    if (area === 'health') return ok({ ok: true, mode: 'device' });
    if (area === 'store') return this.storeRoute(action, request.method);
    if (this.storeFault) return { status: 503, body: { error: this.storeFault.sentence, storeFault: this.storeFault.kind } };
    if (area === 'auth' && action) return this.auth(action, request.method, isObject(body) ? body : {}, me);
    if (area === 'users') return this.usersRoute(request.method, isObject(body) ? body : {}, url.searchParams, me);
    if (area === 'audit') return this.auditRoute(action, request.method, isObject(body) ? body : {}, url.searchParams, me);
    if (area === 'data' && action) {
      return this.data(action, request.method, isObject(body) ? body : undefined, url.searchParams, me, request.ifNoneMatch);
    }
    if (area === 'figures') return this.figuresRoute(action, request.method, url.searchParams, me);
    if (area === 'booking') return this.bookingRoute(action, request.method, isObject(body) ? body : undefined, me);
    if (area === 'legacy') return ok({ imported: true });
    if (area === 'backup' || area === 'drive') {
      const caller = { role: me?.role, firstRun: this.users.length === 0 };
      const json = isObject(body) ? body : {};
      return area === 'backup'
        ? this.backup.backup(action, request.method, json, caller, url.searchParams)
        : this.backup.drive(action, request.method, caller);
    }
    return refuse(404, 'Not found.');
  }

  /** The file is set aside and a new, empty store opened. */
  private storeRoute(action: string | undefined, method: string): Answer {
    if (action !== 'fresh-start') return refuse(404, 'Not found.');
    if (method !== 'POST') return refuse(405, 'Method not allowed.');
    if (!this.storeFault) return refuse(409, 'The data file is in order: nothing was set aside.');
    const setAside = `velmora.db.${this.storeFault.kind}-20260105T100000Z`;
    this.storeFault = null;
    this.users.length = 0;
    this.tables.clear();
    this.singletons.clear();
    return ok({ setAside });
  }

  private auth(action: string, method: string, body: Json, me?: Required<FakeAccount>): Answer {
    switch (action) {
      case 'status':
        return ok({ needsSetup: this.users.length === 0, salonName: this.singletons.get('settings')?.salonName ?? null });
      case 'me':
        return me ? ok({ ok: true, account: this.account(me) }) : NOT_LOGGED_IN;
      case 'login': {
        const userId = typeof body.userId === 'string' ? body.userId.trim() : '';
        const found = this.users.find((u) => u.userId.toLowerCase() === userId.toLowerCase());
        if (userId === '' || typeof body.password !== 'string' || body.password === '') {
          return refuse(400, 'User ID and PIN / password are required.');
        }
        if (!found || found.password !== body.password || !found.active) return refuse(401, 'Invalid ID or PIN / password.');
        return ok({ ok: true, account: this.account(found), session: this.sessionFor(found.id) });
      }
      case 'setup': {
        if (this.users.length > 0) return refuse(409, 'This device is already set up. Sign in instead.');
        const owner: Required<FakeAccount> = {
          id: 'user-owner',
          userId: String(body.userId ?? ''),
          name: String(body.ownerName ?? ''),
          role: 'owner',
          password: String(body.password ?? ''),
          active: true,
          createdAt: new Date().toISOString(),
        };
        this.users.push(owner);
        this.singletons.set('settings', { ...this.singletons.get('settings'), salonName: String(body.salonName ?? '') });
        return ok({ ok: true, account: this.account(owner), session: this.sessionFor(owner.id) });
      }
      case 'logout':
        return ok({ ok: true });
      default:
        return refuse(404, 'Not found.');
    }
  }

  private usersRoute(method: string, body: Json, query: URLSearchParams, me?: Required<FakeAccount>): Answer {
    if (!me) return NOT_LOGGED_IN;
    if (me.role !== 'owner') return NO_PERMISSION;
    if (method === 'GET') return ok({ rows: this.users.map((u) => this.account(u)) });
    if (method === 'POST') {
      if (this.users.some((u) => u.userId.toLowerCase() === String(body.userId).toLowerCase())) {
        return refuse(409, 'That user ID is already taken.');
      }
      const created: Required<FakeAccount> = {
        id: `user-${++this.nextId}${Date.now().toString(16)}`,
        userId: String(body.userId ?? ''),
        name: String(body.name ?? '').trim(),
        role: String(body.role ?? ''),
        password: String(body.password ?? ''),
        active: true,
        createdAt: new Date().toISOString(),
      };
      this.users.push(created);
      return ok({ ok: true, account: this.account(created) });
    }
    if (method === 'PUT') {
      const target = this.users.find((u) => u.id === body.id);
      if (!target) return refuse(404, 'User not found.');
      if (typeof body.name === 'string') target.name = body.name.trim();
      if (typeof body.role === 'string') target.role = body.role;
      if (typeof body.active === 'boolean') target.active = body.active;
      if (typeof body.newPassword === 'string' && body.newPassword !== '') target.password = body.newPassword;
      return ok({ ok: true, account: this.account(target) });
    }
    if (method === 'DELETE') {
      const id = query.get('id');
      if (!id) return refuse(400, '"id" query param is required.');
      if (id === me.id) return refuse(403, 'You cannot delete the account you are signed in with.');
      const at = this.users.findIndex((u) => u.id === id);
      if (at >= 0) this.users.splice(at, 1);
      return ok({ ok: true });
    }
    return refuse(405, 'Method not allowed.');
  }

  /** Figures over whole tables, for a caller who may read every table they are drawn from. */
  private figuresRoute(action: string | undefined, method: string, query: URLSearchParams, me?: Required<FakeAccount>): Answer {
    const actions = ['dashboard', 'revenue', 'bookings', 'day-bookings', 'bills', 'payments', 'bill-number', 'staff', 'expenses', 'customers', 'customer', 'messages', 'message-ids', 'last-visits'];
    if (action === undefined || !actions.includes(action)) return refuse(404, 'Not found.');
    if (method !== 'GET') return refuse(405, 'Method not allowed.');
    if (!me) return NOT_LOGGED_IN;
    const permissions = normalizePermissions(this.singletons.get('permissions'));
    const window = () => {
      const from = windowNumber(query.get('from'), 0, 0, 999_999_999);
      const count = windowNumber(query.get('count'), 100, 1, 500);
      return from === null || count === null ? null : { from, count };
    };
    if (action === 'bookings') {
      if (!ruleAllows(TABLE_RULES.appointments?.read, me.role, permissions)) return NO_PERMISSION;
      const today = query.get('today');
      if (!isFiguresDay(today)) return refuse(400, BAD_FIGURES_DAY);
      const part = window();
      if (part === null) return refuse(400, BAD_WINDOW);
      return ok(bookingsAnswer(this.tables.get('appointments') ?? [], today, part.from, part.count));
    }
    if (action === 'day-bookings') {
      if (!ruleAllows(TABLE_RULES.appointments?.read, me.role, permissions)) return NO_PERMISSION;
      const from = query.get('from');
      const to = query.get('to');
      if (!isFiguresDay(from) || !isFiguresDay(to) || !isBookingRange(from, to)) return refuse(400, BAD_FIGURES_DAY);
      return ok(dayBookingsAnswer(this.tables.get('appointments') ?? [], from, to));
    }
    if (action === 'bills' || action === 'payments' || action === 'bill-number') {
      if (!ruleAllows(TABLE_RULES.bills?.read, me.role, permissions)) return NO_PERMISSION;
      const bills = this.tables.get('bills') ?? [];
      if (action === 'payments') {
        const today = query.get('today');
        return isFiguresDay(today) ? ok(paymentsAnswer(bills, today)) : refuse(400, BAD_FIGURES_DAY);
      }
      if (action === 'bill-number') {
        const year = query.get('year') ?? '';
        return isBillYear(year) ? ok(billNumberAnswer(bills, year)) : refuse(400, BAD_BILL_YEAR);
      }
      const part = window();
      return part === null ? refuse(400, BAD_WINDOW) : ok(billsAnswer(bills, part.from, part.count));
    }
    if (action === 'expenses') {
      if (!ruleAllows(TABLE_RULES.expenses?.read, me.role, permissions)) return NO_PERMISSION;
      const part = window();
      return part === null ? refuse(400, BAD_WINDOW) : ok(expensesAnswer(this.tables.get('expenses') ?? [], part.from, part.count));
    }
    if (action === 'messages' || action === 'message-ids') {
      if (!ruleAllows(TABLE_RULES.whatsapp_log?.read, me.role, permissions)) return NO_PERMISSION;
      const log = this.tables.get('whatsapp_log') ?? [];
      if (action === 'message-ids') return ok(messageIdsAnswer(log));
      const part = window();
      return part === null ? refuse(400, BAD_WINDOW) : ok(messagesAnswer(log, part.from, part.count));
    }
    if (action === 'last-visits') {
      if (!ruleAllows(TABLE_RULES.appointments?.read, me.role, permissions)) return NO_PERMISSION;
      return ok(lastVisitsAnswer(this.tables.get('appointments') ?? []));
    }
    const readsAll = (tables: readonly string[]) => tables.every((table) => ruleAllows(TABLE_RULES[table]?.read, me.role, permissions));
    const rowsOf = (table: string) => this.tables.get(table) ?? [];
    if (action === 'customers') {
      if (!readsAll(['customers', 'appointments', 'bills'])) return NO_PERMISSION;
      const part = window();
      const segment = query.get('segment') ?? 'all';
      const locale = query.get('locale');
      if (part === null || !CUSTOMER_SEGMENT_IDS.includes(segment) || (locale !== null && !/^[A-Za-z0-9-]{1,64}$/.test(locale))) {
        return refuse(400, BAD_WINDOW);
      }
      const list = { ...part, segment: segment as CustomerSegment, search: query.get('search') ?? '' };
      return ok(customersAnswer({ customers: rowsOf('customers'), appointments: rowsOf('appointments'), bills: rowsOf('bills') }, list));
    }
    if (action === 'customer') {
      if (!readsAll(['appointments', 'bills'])) return NO_PERMISSION;
      const mobile = query.get('mobile');
      if (mobile === null) return refuse(400, BAD_CUSTOMER);
      return ok(customerHistoryAnswer({ appointments: rowsOf('appointments'), bills: rowsOf('bills') }, mobile));
    }
    if (action === 'staff') {
      const work = ['appointments', 'bills'] as const;
      if (!work.every((table) => ruleAllows(TABLE_RULES[table]?.read, me.role, permissions))) return NO_PERMISSION;
      const day = query.get('day');
      const month = query.get('month');
      if (!isFiguresDay(day) || !isFiguresMonth(month)) return refuse(400, BAD_FIGURES_DAY);
      const rows = { appointments: this.tables.get('appointments') ?? [], bills: this.tables.get('bills') ?? [], expenses: [] };
      return ok(staffWorkAnswer(rows, day, month));
    }
    const tables = ['appointments', 'bills', 'expenses'] as const;
    if (!tables.every((table) => ruleAllows(TABLE_RULES[table]?.read, me.role, permissions))) return NO_PERMISSION;
    const rows = {
      appointments: this.tables.get('appointments') ?? [],
      bills: this.tables.get('bills') ?? [],
      expenses: this.tables.get('expenses') ?? [],
    };
    if (action === 'dashboard') {
      const today = query.get('today');
      return isFiguresDay(today) ? ok(dashboardAnswer(rows, today)) : refuse(400, BAD_FIGURES_DAY);
    }
    const from = query.get('from');
    const to = query.get('to');
    return isFiguresDay(from) && isFiguresDay(to) ? ok(revenueAnswer(rows, from, to)) : refuse(400, BAD_FIGURES_DAY);
  }

  private auditRoute(action: string | undefined, method: string, body: Json, query: URLSearchParams, me?: Required<FakeAccount>): Answer {
    if (!me) return NOT_LOGGED_IN;
    if (me.role !== 'owner') return refuse(403, 'Only the owner can see the activity log.');
    if (action === undefined && method === 'GET') {
      const table = query.get('table');
      return ok({ entries: this.audit.filter((entry) => !table || entry.table === table) });
    }
    if (action !== 'restore' || method !== 'POST') return refuse(405, 'Method not allowed.');
    const index = this.audit.findIndex((entry) => entry.id === body.id);
    const entry = this.audit[index];
    if (!entry) return refuse(404, 'Not found.');
    if (entry.action !== 'delete') return refuse(400, 'Only a deleted record can be restored.');
    if (entry.restoredAt) return refuse(409, 'This record was already restored.');
    const rows = this.tables.get(entry.table) ?? [];
    if (rows.some((row) => row.id === entry.recordId)) return refuse(409, 'A record with the same id exists again.');
    const row = { id: entry.recordId, ...entry.before };
    this.tables.set(entry.table, [...rows, row]);
    this.audit[index] = { ...entry, restoredAt: new Date().toISOString() };
    return ok({ row });
  }

  private bookingRoute(action: string | undefined, method: string, body: Json | undefined, me?: Required<FakeAccount>): Answer {
    const expected = action === undefined ? undefined : BOOKING_ACTIONS[action];
    if (expected === undefined) return refuse(404, 'Not found.');
    if (method !== expected) return refuse(405, 'Method not allowed.');
    if (!me) return NOT_LOGGED_IN;
    if (action !== 'run' && me.role !== 'owner') return NO_PERMISSION;
    const sync = this.bookingSync;
    if (action === 'status') {
      const text = (value: unknown) => (typeof value === 'string' ? value : null);
      return ok({
        enabled: sync.enabled === true,
        turnedOff: sync.enabled === false,
        publishedAt: text(sync.publishedAt),
        lastPulledAt: text(sync.lastPulledAt),
        url: text(sync.url) ?? this.bookingCloud.registeredUrl,
      });
    }
    if (action === 'publish') {
      const enabled = body?.enabled ?? true;
      if (typeof enabled !== 'boolean') return refuse(400, 'The online booking switch must be true or false.');
      return this.publishBooking(enabled);
    }
    if (action === 'pull') return this.pullBooking();
    const name = this.singletons.get('settings')?.salonName;
    if (sync.enabled === false || typeof name !== 'string' || name.trim() === '') return ok({ added: 0 });
    if (this.publishBooking(true).status !== 200) return ok({ added: 0 });
    const pulled = this.pullBooking();
    return ok({ added: pulled.status === 200 ? pulled.body.added : 0 });
  }

  // The device registers at its first need; a device that never reached the service has no credentials.
  private bookingCloudRefusal(): Answer | undefined {
    const cloud = this.bookingCloud;
    const registered = cloud.registeredUrl !== null || typeof this.bookingSync.url === 'string';
    if (!cloud.online) return registered ? NO_INTERNET : NOT_REGISTERED;
    if (!registered) cloud.registeredUrl = cloud.url;
    return undefined;
  }

  private publishBooking(enabled: boolean): Answer {
    const refusal = this.bookingCloudRefusal();
    if (refusal) return refusal;
    const { url } = this.bookingCloud;
    this.bookingSync = { ...this.bookingSync, enabled, publishedAt: new Date().toISOString(), url };
    return ok({ url });
  }

  private pullBooking(): Answer {
    const refusal = this.bookingCloudRefusal();
    if (refusal) return refusal;
    const rows = this.tables.get('appointments') ?? [];
    const fresh = this.bookingCloud.waiting.filter((row) => !rows.some((kept) => kept.id === row.id));
    this.tables.set('appointments', [...rows, ...fresh]);
    this.bookingCloud.waiting = [];
    this.bookingSync = { ...this.bookingSync, lastPulledAt: new Date().toISOString() };
    return ok({ added: fresh.length });
  }

  private writeAudit(table: string, action: 'update' | 'delete', before: Json, me: Required<FakeAccount>) {
    const { id, ...fields } = before;
    this.audit.unshift({
      id: `audit-${++this.nextId}`,
      table,
      recordId: String(id),
      action,
      at: new Date().toISOString(),
      by: { userId: me.userId, name: me.name, role: me.role },
      before: fields,
    });
  }

  private data(
    table: string,
    method: string,
    body: Json | undefined,
    query: URLSearchParams,
    me?: Required<FakeAccount>,
    ifNoneMatch?: string,
  ): Answer {
    const rule = TABLE_RULES[table];
    if (!rule) return refuse(404, 'Unknown table.');
    const forMethod = method === 'GET' ? rule.read : method === 'DELETE' ? (rule.remove ?? rule.write) : rule.write;
    const singleton = SINGLETONS.has(table);
    if (!me && table === 'feedback' && method === 'GET') {
      return ok({ rows: (this.tables.get(table) ?? []).map(publicFeedback) });
    }
    if (!me) {
      const publicRead = method === 'GET' && rule.read === 'any';
      const booking = method === 'POST' && table === 'appointments' && body !== undefined;
      const review = method === 'POST' && table === 'feedback' && body !== undefined;
      if (!publicRead && !booking && !review) return NOT_LOGGED_IN;
      if (booking && body) {
        const kept = customerBooking(body);
        if ('error' in kept) return refuse(400, kept.error);
        const stylist = listedStylist(kept.row.stylist, this.tables.get('staff') ?? []);
        if (stylist === null) return refuse(400, UNLISTED_STYLIST);
        body = { ...kept.row, stylist };
      }
      if (review && body) {
        const kept = customerFeedback(body, ++this.nextId);
        if ('error' in kept) return refuse(400, kept.error);
        body = kept.row;
      }
    } else if (!ruleAllows(forMethod, me.role, normalizePermissions(this.singletons.get('permissions')))) {
      return NO_PERMISSION;
    }
    const rows = this.tables.get(table) ?? [];
    const limit = ROW_LIMITS[table] ?? MAX_ROW_CHARS;
    if (method === 'GET') return singleton ? ok({ row: this.singletons.get(table) ?? {} }) : this.readRows(table, rows, query, ifNoneMatch);

    if (method === 'POST') {
      if (singleton) return refuse(405, 'Cannot POST to a singleton resource.');
      if (!body) return refuse(400, 'A JSON object body is required.');
      const { id, ...fields } = body;
      if (typeof id !== 'string' || !RECORD_ID.test(id)) return refuse(400, '"id" is required.');
      if (JSON.stringify(fields).length > limit) return refuse(413, 'Row is too large.');
      if (rows.some((row) => row.id === id)) return refuse(409, 'A row with that id already exists.');
      // Every caller's new appointment, once it is known not to be a resend of a stored one.
      if (table === 'appointments' && rows.some((row) => holdsSlot(row, fields))) return refuse(409, SLOT_TAKEN);
      if (table === 'bills') fields.billNumber = this.nextBillNumber(fields);
      const row = { id, ...fields };
      this.tables.set(table, [...rows, row]);
      return ok({ row });
    }
    if (method === 'PUT') {
      if (!body) return refuse(400, 'A JSON object body is required.');
      if (singleton) {
        if (JSON.stringify(body).length > limit) return refuse(413, 'Row is too large.');
        this.singletons.set(table, body);
        return ok({ row: body });
      }
      const { id, ...fields } = body;
      if (typeof id !== 'string' || !RECORD_ID.test(id)) return refuse(400, '"id" is required.');
      if (JSON.stringify(fields).length > limit) return refuse(413, 'Row is too large.');
      const old = rows.find((row) => row.id === id);
      if (!old) return refuse(404, 'Not found.');
      if (table === 'bills' && 'billNumber' in old) fields.billNumber = old.billNumber;
      if (AUDITED.has(table) && me) this.writeAudit(table, 'update', old, me);
      const row = { id, ...fields };
      this.tables.set(table, rows.map((r) => (r.id === id ? row : r)));
      return ok({ row });
    }
    if (method === 'DELETE') {
      if (singleton) return refuse(405, 'Cannot DELETE a singleton resource.');
      const id = query.get('id');
      if (!id) return refuse(400, '"id" query param is required.');
      const old = rows.find((row) => row.id === id);
      if (old && AUDITED.has(table) && me) this.writeAudit(table, 'delete', old, me);
      this.tables.set(table, rows.filter((row) => row.id !== id));
      return ok({ ok: true });
    }
    return refuse(405, 'Method not allowed.');
  }

  /**
   * The table's version tag. Tests also change the tables directly, so the version is
   * found by comparing the rows with the newest version seen; every version is kept, so
   * that a read can be answered with what changed since any of them.
   */
  private tableTag(table: string, rows: readonly Json[]): string {
    const history = this.versions.get(table) ?? [];
    this.versions.set(table, history);
    const now = versionOfRows(rows);
    const newest = history.at(-1);
    if (newest === undefined || !sameVersion(newest, now)) history.push(now);
    return `t${history.length}`;
  }

  private readRows(table: string, rows: readonly Json[], query: URLSearchParams, ifNoneMatch?: string): Answer {
    const tag = this.tableTag(table, rows);
    const headers = { ETag: `"${tag}"` };
    const tags = (ifNoneMatch ?? '').split(',').map((held) => held.trim().replace(/^W\//, ''));
    // Asked for the changes since the version it is: nothing changed.
    const changedSince = query.get('changedSince');
    if (tags.includes(`"${tag}"`) || tags.includes('*') || changedSince === tag) return { status: 304, body: {}, headers };
    const since = /^t(\d+)$/.exec(changedSince ?? '');
    const old = since ? this.versions.get(table)?.[Number(since[1]) - 1] : undefined;
    if (old === undefined) return { status: 200, body: { rows }, headers };
    return { status: 200, body: changesSince(old, rows), headers };
  }

  private nextBillNumber(bill: Json): string {
    const date = typeof bill.date === 'string' && /^\d{4}/.test(bill.date) ? bill.date.slice(0, 4) : String(new Date().getFullYear());
    const prefix = this.singletons.get('settings')?.invoicePrefix;
    const shown = typeof prefix === 'string' && prefix.trim() !== '' ? prefix.trim() : 'VL';
    return `${shown}-${date}-${String(++this.billCounter).padStart(5, '0')}`;
  }
}
