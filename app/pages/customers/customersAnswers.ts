// The customers as the core merges them from records, appointments and bills, and one customer's
// history, so that the Customers page reads no whole table.
import { isFields, isNumber, isText, listOf } from '../../data/answerFields';
import { decodeAppointment, decodeBill, type Appointment, type Bill } from '../../data/rows';
import type { CustomerDraft } from './customerList';

const OPTIONAL_TEXTS = ['recordId', 'mobile', 'district', 'village', 'lastVisit'] as const;

function draftOf(item: Record<string, unknown>): CustomerDraft | null {
  if (!isText(item.name) || !isNumber(item.visits) || !isNumber(item.totalSpend)) return null;
  const draft: CustomerDraft = { name: item.name, visits: item.visits, totalSpend: item.totalSpend };
  for (const key of OPTIONAL_TEXTS) {
    const value = item[key];
    if (value === undefined) continue;
    if (!isText(value)) return null;
    draft[key] = value;
  }
  return draft;
}

/** Every customer in the order their keys were first met, which breaks ties between equal names. */
export function decodeCustomersAnswer(value: unknown): CustomerDraft[] | null {
  return isFields(value) ? listOf(value.customers, draftOf) : null;
}

export const CUSTOMERS_PATH = '/api/figures/customers';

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
