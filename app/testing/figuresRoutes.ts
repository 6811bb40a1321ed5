// The figures the core works out over whole tables, by the same rules over the rows in memory:
// one plain pass per answer, as a test core may afford.
import { decodeAppointment, decodeBill, decodeCustomer, decodeExpense, type Appointment, type Bill, type Expense } from '../data/rows';
import { highestOfYear } from '../pages/billing/billNumbers';
import { newestFirst } from '../pages/billing/billOrder';
import { paymentFigures } from '../pages/billing/paymentFigures';
import { lastVisitByMobile } from '../pages/catalog/offers';
import { dayTallies, monthTallies, type Tally } from '../pages/catalog/staffFigures';
import {
  CUSTOMER_SEGMENTS,
  filterCustomerRows,
  mergeCustomers,
  orderedCustomerRows,
  segmentCounts,
  type CustomerSegment,
} from '../pages/customers/customerList';
import { expenseTotal, newestDayFirst, totalsByCategory } from '../pages/expenses/totals';
import { withDayHeads } from '../pages/reports/confirmationDays';
import { confirmationOrder } from '../pages/reports/confirmationOrder';
import { addDays, dayOf, inPeriod } from '../pages/reports/days';
import type { Json } from './coreRoutes';

export const BAD_FIGURES_DAY = 'Please choose a valid day.';

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Whether `text` names a day of the calendar, in the years a report may name. */
export function isFiguresDay(text: string | null): text is string {
  const match = text === null ? null : DAY.exec(text);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return year >= 2000 && year <= 2999 && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

export interface FigureRows {
  appointments: Json[];
  bills: Json[];
  expenses: Json[];
}

function decoded<T>(rows: Json[], decode: (value: unknown) => T | null): T[] {
  return rows.map(decode).filter((row): row is T => row !== null);
}

function listsOf(rows: FigureRows): { appointments: Appointment[]; bills: Bill[]; expenses: Expense[] } {
  return {
    appointments: decoded(rows.appointments, decodeAppointment),
    bills: decoded(rows.bills, decodeBill),
    expenses: decoded(rows.expenses, decodeExpense),
  };
}

export function dashboardAnswer(rows: FigureRows, today: string): Json {
  const { appointments, bills, expenses } = listsOf(rows);
  const revenue = (first: string, last: string) => {
    let sum = 0;
    for (const row of appointments) if (row.status !== 'cancelled' && inPeriod(row.date, first, last)) sum += row.price;
    for (const row of bills) if (inPeriod(dayOf(row.date), first, last)) sum += row.totalAmount;
    return sum;
  };
  const mobiles = new Set<string>();
  const byStylist = new Map<string, number>();
  for (const row of [...appointments, ...bills]) if (row.mobile) mobiles.add(row.mobile);
  for (const row of appointments) byStylist.set(row.stylist, (byStylist.get(row.stylist) ?? 0) + 1);
  const seriesStart = addDays(today, -13);
  return {
    today,
    todayRevenue: revenue(today, today),
    weekRevenue: revenue(addDays(today, -6), today),
    monthRevenue: revenue(`${today.slice(0, 8)}01`, today),
    todayAppointments: appointments.filter((row) => row.date === today).length,
    completedAppointments: appointments.filter((row) => row.status === 'completed').length,
    pendingAppointments: appointments.filter((row) => row.status === 'pending' || row.status === 'confirmed').length,
    customers: mobiles.size,
    todayExpenses: expenses.filter((row) => row.date === today).reduce((sum, row) => sum + (row.amount ?? 0), 0),
    series: Array.from({ length: 14 }, (_, i) => {
      const date = addDays(seriesStart, i);
      return { date, value: revenue(date, date) };
    }),
    bookingsByStylist: [...byStylist]
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
      .map(([name, bookings]) => ({ name, bookings })),
  };
}

export function revenueAnswer(rows: FigureRows, from: string, to: string): Json {
  const { appointments, bills, expenses } = listsOf(rows);
  const byDay = new Map<string, number>();
  const add = (day: string, amount: number) => byDay.set(day, (byDay.get(day) ?? 0) + amount);
  let totalRevenue = 0;
  let paidAmount = 0;
  let pendingAmount = 0;
  let discountAmount = 0;
  let billCount = 0;
  for (const row of appointments) {
    if (!inPeriod(row.date, from, to)) continue;
    totalRevenue += row.price;
    add(row.date, row.price);
  }
  for (const row of bills) {
    const day = dayOf(row.date);
    if (!inPeriod(day, from, to)) continue;
    billCount += 1;
    totalRevenue += row.totalAmount;
    paidAmount += row.amountPaid;
    pendingAmount += row.totalAmount - row.amountPaid;
    discountAmount += row.discount;
    add(day, row.totalAmount);
  }
  let totalExpenses = 0;
  for (const row of expenses) if (inPeriod(dayOf(row.date), from, to)) totalExpenses += row.amount ?? 0;
  const days = [...byDay]
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(([day, amount]) => ({ day, amount }));
  return { from, to, totalRevenue, totalExpenses, billCount, paidAmount, pendingAmount, discountAmount, days };
}

export const BAD_WINDOW = 'Please ask for a valid part of the list.';

/** A whole number written in plain digits within min..max, or the fallback when absent. */
export function windowNumber(text: string | null, fallback: number, min: number, max: number): number | null {
  if (text === null) return fallback;
  if (!/^\d{1,9}$/.test(text)) return null;
  const value = Number(text);
  return value >= min && value <= max ? value : null;
}

/** The most days one reading of the days' appointments may cover. */
export const MOST_BOOKING_DAYS = 62;

/** Whether the valid days `from`..`to` are a range the core answers the appointments of. */
export function isBookingRange(from: string, to: string): boolean {
  return from <= to && to <= addDays(from, MOST_BOOKING_DAYS - 1);
}

/** Every appointment as stored whose date the page reads lies in from..to, cancelled ones too, in record order. */
export function dayBookingsAnswer(appointments: Json[], from: string, to: string): Json {
  const dated = appointments.filter((row) => {
    const read = decodeAppointment(row);
    return read !== null && inPeriod(read.date, from, to);
  });
  return { from, to, appointments: dated };
}

/** The confirmation list as the page orders and heads it, `count` lines from `from`. */
export function bookingsAnswer(appointments: Json[], today: string, from: number, count: number): Json {
  const raw = new Map<string, Json>();
  for (const row of appointments) if (typeof row.id === 'string') raw.set(row.id, row);
  const ordered = confirmationOrder(decoded(appointments, decodeAppointment), today);
  const lines = withDayHeads(ordered, today);
  const window = lines.slice(from, from + count).map((line, offset) => {
    if (line.kind === 'booking') return { index: line.index, row: raw.get(line.row.id) ?? { id: line.row.id } };
    const next = lines[from + offset + 1];
    return { head: next?.kind === 'booking' ? next.row.date : '' };
  });
  return { today, bookings: ordered.length, entries: lines.length, from, window };
}

/** The bills later days first as the page orders them, `count` from `from`. */
export function billsAnswer(rows: Json[], from: number, count: number): Json {
  const raw = new Map<string, Json>();
  for (const row of rows) if (typeof row.id === 'string') raw.set(row.id, row);
  const ordered = newestFirst(decoded(rows, decodeBill));
  const window = ordered.slice(from, from + count).map((bill, offset) => ({ index: from + offset, row: raw.get(bill.id) ?? { id: bill.id } }));
  return { bills: ordered.length, from, window };
}

/** The Payments page's sums and counts as the page works them out. */
export function paymentsAnswer(rows: Json[], today: string): Json {
  const bills = decoded(rows, decodeBill);
  const figures = paymentFigures(bills, today);
  return {
    today,
    collectedToday: figures.collectedToday,
    todaysBills: figures.todaysBills.length,
    pendingDues: figures.pendingDues,
    dues: figures.dues.length,
    weekCollections: figures.weekCollections,
    weekBills: figures.weekBills.length,
    bills: bills.length,
    split: figures.split.map(({ method, amount, share }) => ({ method, amount, share })),
  };
}

export const BAD_BILL_YEAR = 'Please choose a valid year.';

export function billNumberAnswer(rows: Json[], year: string): Json {
  return { year, highest: highestOfYear(decoded(rows, decodeBill), year) };
}

const MONTH = /^\d{4}-\d{2}$/;

/** Whether `text` names a month as the first seven characters of a day the figures may name. */
export const isFiguresMonth = (text: string | null): text is string => text !== null && MONTH.test(text) && isFiguresDay(`${text}-01`);

/** The Staff page's jobs and takings per name, on a day and in a month, as the page tallies them. */
export function staffWorkAnswer(rows: FigureRows, day: string, month: string): Json {
  const { appointments, bills } = listsOf(rows);
  const listed = (tallies: ReadonlyMap<string, Tally>) =>
    [...tallies].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)).map(([name, { jobs, revenue }]) => ({ name, jobs, revenue }));
  return { day, month, onDay: listed(dayTallies(appointments, bills, day)), inMonth: listed(monthTallies(appointments, bills, month)) };
}

/** The expenses newest day first, `count` from `from`, with the totals over all of them. */
export function expensesAnswer(rows: Json[], from: number, count: number): Json {
  const raw = new Map<string, Json>();
  for (const row of rows) if (typeof row.id === 'string') raw.set(row.id, row);
  const expenses = decoded(rows, decodeExpense);
  const ordered = newestDayFirst(expenses);
  const window = ordered.slice(from, from + count).map((expense, offset) => ({ index: from + offset, row: raw.get(expense.id) ?? { id: expense.id } }));
  const byCategory = totalsByCategory(expenses).map(({ category, total }) => ({ category, total }));
  return { expenses: ordered.length, total: expenseTotal(expenses), byCategory, from, window };
}

/** The WhatsApp log newest first, as the page turns the table round, `count` from `from`. */
export function messagesAnswer(rows: Json[], from: number, count: number): Json {
  const newestFirst = [...rows].reverse();
  const window = newestFirst.slice(from, from + count).map((row, offset) => ({ index: from + offset, row }));
  return { messages: newestFirst.length, from, window };
}

/** Every id of the WhatsApp log in the table's order, which the clear deletes. */
export function messageIdsAnswer(rows: Json[]): Json {
  return { ids: rows.flatMap((row) => (typeof row.id === 'string' ? [row.id] : [])) };
}

export const CUSTOMER_SEGMENT_IDS: readonly string[] = CUSTOMER_SEGMENTS.map((segment) => segment.id);

/**
 * The customers as the page shows them: merged, by name, numbered, then searched and filtered;
 * `count` of those from `from`, with the counts over every customer.
 */
export function customersAnswer(
  rows: { customers: Json[]; appointments: Json[]; bills: Json[] },
  list: { segment: CustomerSegment; search: string; from: number; count: number },
): Json {
  const drafts = mergeCustomers(decoded(rows.customers, decodeCustomer), decoded(rows.appointments, decodeAppointment), decoded(rows.bills, decodeBill));
  const ordered = orderedCustomerRows(drafts);
  const matched = filterCustomerRows(ordered, list.search, list.segment);
  const window = matched.slice(list.from, list.from + list.count).map((row, offset) => ({ index: list.from + offset, row: { ...row } }));
  return { customers: ordered.length, counts: segmentCounts(ordered), matched: matched.length, from: list.from, window };
}

export const BAD_CUSTOMER = 'Please choose a customer.';

/** Every appointment and bill of one mobile number as stored, in record order. */
export function customerHistoryAnswer(rows: { appointments: Json[]; bills: Json[] }, mobile: string): Json {
  const theirs = <T extends { mobile: string }>(list: Json[], decode: (value: unknown) => T | null) =>
    list.filter((row) => decode(row)?.mobile === mobile);
  return { mobile, appointments: theirs(rows.appointments, decodeAppointment), bills: theirs(rows.bills, decodeBill) };
}

/** Each mobile's last visit, as the Offers page maps the appointments in the table's order. */
export function lastVisitsAnswer(appointments: Json[]): Json {
  const visits = [...lastVisitByMobile(decoded(appointments, decodeAppointment))].map(([mobile, { last, name }]) => ({ mobile, last, name }));
  return { visits };
}
