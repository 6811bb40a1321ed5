// The figures the core works out over whole tables, by the same rules over the rows in memory:
// one plain pass per answer, as a test core may afford.
import { decodeAppointment, decodeBill, decodeExpense, type Appointment, type Bill, type Expense } from '../data/rows';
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
