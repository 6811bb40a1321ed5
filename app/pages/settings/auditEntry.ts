import { formatRupees } from '../../shell/money';

/** One entry of the activity log, as the audit list answers it. */
export interface AuditEntry {
  id: string;
  table: string;
  recordId: string;
  action: string;
  at: string;
  by?: { userId?: unknown; name?: unknown; role?: unknown };
  /** The record's fields as they were before the change. */
  before?: Record<string, unknown>;
  restoredAt?: string;
}

const SEPARATOR = ' · ';

const filled = (value: unknown): value is string => typeof value === 'string' && value !== '';
const amountOf = (value: unknown) => (typeof value === 'number' ? formatRupees(value) : null);

function fieldsBefore(entry: AuditEntry): Record<string, unknown> {
  const { before } = entry;
  return typeof before === 'object' && before !== null && !Array.isArray(before) ? before : {};
}

/** The one-line text of an entry: what the record was before the change. */
export function describeAuditEntry(entry: AuditEntry): string {
  const before = fieldsBefore(entry);
  const parts: (string | null)[] = [];
  if (entry.table === 'bills') {
    const number = before.billNumber;
    parts.push(`Bill ${number === undefined || number === null || number === '' ? entry.recordId : String(number)}`);
    parts.push(filled(before.customerName) ? before.customerName : null, amountOf(before.totalAmount));
  } else {
    parts.push('Expense');
    parts.push(filled(before.category) ? before.category : null);
    parts.push(filled(before.details) ? before.details : null, amountOf(before.amount));
  }
  return parts.filter((part): part is string => part !== null).join(SEPARATOR);
}

// One formatter for every time in the log, with the fields toLocaleString writes, made when the
// first time is written rather than looked up again for each.
let timeFormat: Intl.DateTimeFormat | undefined;
const TIME_FIELDS: Intl.DateTimeFormatOptions = {
  year: 'numeric',
  month: 'numeric',
  day: 'numeric',
  hour: 'numeric',
  minute: 'numeric',
  second: 'numeric',
};

/** The local date and time as the en-IN locale writes them; text that is no time is shown as it is. */
export function formatAuditTime(iso: string): string {
  const time = new Date(iso);
  if (Number.isNaN(time.getTime())) return iso;
  timeFormat ??= new Intl.DateTimeFormat('en-IN', TIME_FIELDS);
  return timeFormat.format(time);
}

export function isRestorable(entry: AuditEntry): boolean {
  return entry.action === 'delete' && entry.restoredAt === undefined;
}

/** What the log shows of one entry. */
export interface AuditLine {
  deleted: boolean;
  description: string;
  /** When, by whom, and when it was put back. */
  detail: string;
  restorable: boolean;
}

const textOf = (value: unknown) => (typeof value === 'string' ? value : '');

// Worked out when the entry's row is first drawn and kept with the entry: a reading of 500
// draws a few dozen rows, and a row drawn again (scrolled back to, its button changed) reuses it.
const linesOf = new WeakMap<AuditEntry, AuditLine>();

export function auditLineOf(entry: AuditEntry): AuditLine {
  const kept = linesOf.get(entry);
  if (kept) return kept;
  const by = `${formatAuditTime(entry.at)} · by ${textOf(entry.by?.name)} (${textOf(entry.by?.role)})`;
  const line: AuditLine = {
    deleted: entry.action === 'delete',
    description: describeAuditEntry(entry),
    detail: entry.restoredAt === undefined ? by : `${by} · restored ${formatAuditTime(entry.restoredAt)}`,
    restorable: isRestorable(entry),
  };
  linesOf.set(entry, line);
  return line;
}
