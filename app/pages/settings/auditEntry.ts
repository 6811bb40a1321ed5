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

/** The local date and time as the en-IN locale writes them; text that is no time is shown as it is. */
export function formatAuditTime(iso: string): string {
  const time = new Date(iso);
  return Number.isNaN(time.getTime()) ? iso : time.toLocaleString('en-IN');
}

export function isRestorable(entry: AuditEntry): boolean {
  return entry.action === 'delete' && entry.restoredAt === undefined;
}
