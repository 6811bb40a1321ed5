import type { Appointment, Bill, Customer } from '../../data/rows';

export type CustomerSegment = 'all' | 'new' | 'returning' | 'high-value';

export const CUSTOMER_SEGMENTS: readonly { id: CustomerSegment; label: string }[] = [
  { id: 'all', label: 'All' },
  { id: 'new', label: 'New' },
  { id: 'returning', label: 'Returning' },
  { id: 'high-value', label: 'High-value' },
];

/** One customer as the page shows them, merged from records, appointments and bills. */
export interface CustomerRow {
  recordId?: string;
  name: string;
  mobile?: string;
  district?: string;
  village?: string;
  visits: number;
  totalSpend: number;
  /** A date key. */
  lastVisit?: string;
  customerId: string;
}

/** Names match whatever their case and surrounding blanks; mobiles only as stored. */
export function customerKey(name: string, mobile: string | undefined): string {
  return `${name.trim().toLowerCase()}|${mobile ?? ''}`;
}

// Older appointments may carry a district the booking wizard no longer asks for.
function districtOf(appointment: Appointment): string | undefined {
  const value: unknown = (appointment as { district?: unknown }).district;
  return typeof value === 'string' && value !== '' ? value : undefined;
}

const later = (current: string | undefined, day: string) => current === undefined || current < day;

type Draft = Omit<CustomerRow, 'customerId'>;

export function customerNumber(position: number): string {
  return `CUST-${String(position).padStart(4, '0')}`;
}

// The rows of one folded name, by mobile as stored: each a place in the list being built.
type SameName = Map<string, number>;

/** A customer as merged, before the list is put in order and numbered. */
export type CustomerDraft = Draft;

/**
 * The customers merged from records, appointments and bills, in the order their keys were first
 * met: the order that breaks ties between equal names.
 */
export function mergeCustomers(
  customers: readonly Customer[],
  appointments: readonly Appointment[],
  bills: readonly Bill[],
): CustomerDraft[] {
  // In the order their keys were first met, which breaks ties between equal names.
  const drafts: Draft[] = [];
  // Looked up by the name as written and then by mobile, so that a busy year's hundred
  // thousand visits and bills build no key text; the few thousand distinct spellings
  // are folded once each.
  const byFolded = new Map<string, SameName>();
  const bySpelling = new Map<string, SameName>();
  const sameName = (name: string) => {
    let group = bySpelling.get(name);
    if (group === undefined) {
      const folded = name.trim().toLowerCase();
      group = byFolded.get(folded);
      if (group === undefined) {
        group = new Map();
        byFolded.set(folded, group);
      }
      bySpelling.set(name, group);
    }
    return group;
  };
  const add = (group: SameName, mobile: string, draft: Draft) => {
    group.set(mobile, drafts.length);
    drafts.push(draft);
  };
  for (const record of customers) {
    const row: Draft = { recordId: record.id, name: record.name, mobile: record.mobile, visits: 0, totalSpend: 0 };
    if (record.district !== undefined) row.district = record.district;
    if (record.village !== undefined) row.village = record.village;
    // A later record of the same key replaces the values but keeps the first place.
    const group = sameName(record.name);
    const place = group.get(record.mobile);
    if (place === undefined) add(group, record.mobile, row);
    else drafts[place] = row;
  }
  for (const appointment of appointments) {
    const group = sameName(appointment.clientName);
    const place = group.get(appointment.mobile);
    if (place !== undefined) {
      const row = drafts[place] as Draft;
      row.visits += 1;
      row.totalSpend += appointment.price;
      if (appointment.date !== '' && later(row.lastVisit, appointment.date)) row.lastVisit = appointment.date;
      continue;
    }
    const fresh: Draft = { name: appointment.clientName, visits: 1, totalSpend: appointment.price };
    if (appointment.mobile !== '') fresh.mobile = appointment.mobile;
    const district = districtOf(appointment);
    if (district !== undefined) fresh.district = district;
    if (appointment.village) fresh.village = appointment.village;
    if (appointment.date !== '') fresh.lastVisit = appointment.date;
    add(group, appointment.mobile, fresh);
  }
  for (const bill of bills) {
    const group = sameName(bill.customerName);
    const place = group.get(bill.mobile);
    const day = bill.date.slice(0, 10);
    if (place !== undefined) {
      const row = drafts[place] as Draft;
      row.totalSpend += bill.totalAmount;
      if (day !== '' && later(row.lastVisit, day)) row.lastVisit = day;
      continue;
    }
    const fresh: Draft = { name: bill.customerName, mobile: bill.mobile, visits: 0, totalSpend: bill.totalAmount };
    if (day !== '') fresh.lastVisit = day;
    add(group, bill.mobile, fresh);
  }
  return drafts;
}

/** The list by name in the locale's order, each customer numbered by their place. */
export function orderedCustomerRows(drafts: readonly CustomerDraft[]): CustomerRow[] {
  // Array sort is stable: equal names keep the order their keys were first met. The default
  // locale's order, which the core reproduces with the same locale's collator.
  return [...drafts]
    .sort((a, b) => a.name.localeCompare(b.name))
    .map((row, index) => ({ ...row, customerId: customerNumber(index + 1) }));
}

export function buildCustomerRows(
  customers: readonly Customer[],
  appointments: readonly Appointment[],
  bills: readonly Bill[],
): CustomerRow[] {
  return orderedCustomerRows(mergeCustomers(customers, appointments, bills));
}

export function averageSpend(rows: readonly CustomerRow[]): number {
  if (rows.length === 0) return 0;
  return rows.reduce((sum, row) => sum + row.totalSpend, 0) / rows.length;
}

export const HIGH_VALUE_FACTOR = 1.5;

export function matchesSegment(row: CustomerRow, segment: CustomerSegment, average: number): boolean {
  switch (segment) {
    case 'all':
      return true;
    case 'new':
      return row.visits <= 1;
    case 'returning':
      return row.visits > 1;
    case 'high-value':
      return average > 0 && row.totalSpend >= HIGH_VALUE_FACTOR * average;
  }
}

export function segmentCounts(rows: readonly CustomerRow[]): Record<CustomerSegment, number> {
  const average = averageSpend(rows);
  const counts: Record<CustomerSegment, number> = { all: 0, new: 0, returning: 0, 'high-value': 0 };
  for (const row of rows) {
    for (const { id } of CUSTOMER_SEGMENTS) if (matchesSegment(row, id, average)) counts[id] += 1;
  }
  return counts;
}

/** The rows that pass the search, as typed, and the chosen segment. */
export function filterCustomerRows(rows: readonly CustomerRow[], search: string, segment: CustomerSegment): CustomerRow[] {
  const average = averageSpend(rows);
  const lower = search.toLowerCase();
  const searching = search.trim() !== '';
  return rows.filter(
    (row) =>
      (!searching ||
        row.name.toLowerCase().includes(lower) ||
        (row.mobile ?? '').includes(search) ||
        row.customerId.toLowerCase().includes(lower)) &&
      matchesSegment(row, segment, average),
  );
}
