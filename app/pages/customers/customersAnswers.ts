// The customers as the core merges, orders and filters them, a window at a time, and one
// customer's history, so that the Customers page reads no whole table.
import { isFields, isNumber, isText, listOf, numbersOf } from '../../data/answerFields';
import { decodeAppointment, decodeBill, type Appointment, type Bill } from '../../data/rows';
import { CUSTOMER_SEGMENTS, type CustomerRow, type CustomerSegment } from './customerList';

const OPTIONAL_TEXTS = ['recordId', 'mobile', 'district', 'village', 'lastVisit'] as const;

function rowOf(item: Record<string, unknown>): CustomerRow | null {
  if (!isText(item.customerId) || !isText(item.name) || !isNumber(item.visits) || !isNumber(item.totalSpend)) return null;
  const row: CustomerRow = { customerId: item.customerId, name: item.name, visits: item.visits, totalSpend: item.totalSpend };
  for (const key of OPTIONAL_TEXTS) {
    const value = item[key];
    if (value === undefined) continue;
    if (!isText(value)) return null;
    row[key] = value;
  }
  return row;
}

/** A window of the customer list as the page shows it: ordered, numbered, searched and filtered. */
export interface CustomersAnswer {
  /** Every customer, whatever the search and segment. */
  customers: number;
  counts: Record<CustomerSegment, number>;
  /** The customers the search and segment let through. */
  matched: number;
  from: number;
  window: { index: number; row: CustomerRow }[];
}

export function decodeCustomersAnswer(value: unknown): CustomersAnswer | null {
  if (!isFields(value) || !isFields(value.counts)) return null;
  const numbers = numbersOf(value, ['customers', 'matched', 'from'] as const);
  const counts = numbersOf(value.counts, CUSTOMER_SEGMENTS.map((segment) => segment.id));
  const window = listOf(value.window, (item) => {
    const row = isNumber(item.index) && isFields(item.row) ? rowOf(item.row) : null;
    return row === null ? null : { index: item.index as number, row };
  });
  if (numbers === null || counts === null || window === null) return null;
  return { ...numbers, counts, window };
}

// The locale the page's engine sorts names by, so that the core's order is the one `localeCompare` gives.
let sortLocale: string | undefined;
const localeOfPage = () => (sortLocale ??= new Intl.Collator().resolvedOptions().locale);

export function customersWindowPath(segment: CustomerSegment, search: string, from: number, count: number): string {
  const query = new URLSearchParams({ from: String(from), count: String(count), segment, search, locale: localeOfPage() });
  return `/api/figures/customers?${query.toString()}`;
}

export interface CustomerHistoryAnswer {
  mobile: string;
  /** Each appointment and bill of the mobile number, as stored, in record order. */
  appointments: object[];
  bills: object[];
}

export function decodeCustomerHistoryAnswer(value: unknown): CustomerHistoryAnswer | null {
  if (!isFields(value) || !isText(value.mobile)) return null;
  const appointments = listOf(value.appointments, (item) => item);
  const bills = listOf(value.bills, (item) => item);
  if (appointments === null || bills === null) return null;
  return { mobile: value.mobile, appointments, bills };
}

export const customerHistoryPath = (mobile: string) => `/api/figures/customer?mobile=${encodeURIComponent(mobile)}`;

const decodedRows = <T>(rows: readonly object[], decode: (row: unknown) => T | null) =>
  rows.map(decode).filter((row): row is T => row !== null);

/** The history's rows as the page reads them; rows it cannot read are left out. */
export function historyRows(history: CustomerHistoryAnswer | null): { appointments: Appointment[]; bills: Bill[] } {
  return {
    appointments: decodedRows(history?.appointments ?? [], decodeAppointment),
    bills: decodedRows(history?.bills ?? [], decodeBill),
  };
}
