// The figures the core works out over the whole store, as its answers carry them.
import { isFields, isNumber, isText, listOf, numbersOf } from '../../data/answerFields';

export interface DayAmount {
  date: string;
  value: number;
}

export interface StylistBookings {
  name: string;
  bookings: number;
}

export interface DashboardAnswer {
  today: string;
  todayRevenue: number;
  weekRevenue: number;
  monthRevenue: number;
  todayAppointments: number;
  completedAppointments: number;
  pendingAppointments: number;
  customers: number;
  todayExpenses: number;
  /** The fourteen days ending today, oldest first. */
  series: DayAmount[];
  /** Appointments per stylist's name as written on them, every date and status. */
  bookingsByStylist: StylistBookings[];
}

export interface RevenueDay {
  /** An appointment's date or a bill's day, as stored. */
  day: string;
  amount: number;
}

export interface RevenueAnswer {
  from: string;
  to: string;
  totalRevenue: number;
  totalExpenses: number;
  billCount: number;
  paidAmount: number;
  pendingAmount: number;
  discountAmount: number;
  /** Each day of the range that holds an appointment or a bill, in day order. */
  days: RevenueDay[];
}

/** The tables the money figures are worked out from, and how often an open page reads them again. */
export const FIGURE_TABLES = ['appointments', 'bills', 'expenses'] as const;
export const FIGURES_POLL_MS = 20_000;

const DASHBOARD_NUMBERS = [
  'todayRevenue',
  'weekRevenue',
  'monthRevenue',
  'todayAppointments',
  'completedAppointments',
  'pendingAppointments',
  'customers',
  'todayExpenses',
] as const;

export function decodeDashboardAnswer(value: unknown): DashboardAnswer | null {
  if (!isFields(value) || !isText(value.today)) return null;
  const numbers = numbersOf(value, DASHBOARD_NUMBERS);
  const series = listOf(value.series, (item) =>
    isText(item.date) && isNumber(item.value) ? { date: item.date, value: item.value } : null,
  );
  const bookingsByStylist = listOf(value.bookingsByStylist, (item) =>
    isText(item.name) && isNumber(item.bookings) ? { name: item.name, bookings: item.bookings } : null,
  );
  if (numbers === null || series === null || bookingsByStylist === null) return null;
  return { today: value.today, ...numbers, series, bookingsByStylist };
}

const REVENUE_NUMBERS = ['totalRevenue', 'totalExpenses', 'billCount', 'paidAmount', 'pendingAmount', 'discountAmount'] as const;

export function decodeRevenueAnswer(value: unknown): RevenueAnswer | null {
  if (!isFields(value) || !isText(value.from) || !isText(value.to)) return null;
  const numbers = numbersOf(value, REVENUE_NUMBERS);
  const days = listOf(value.days, (item) => (isText(item.day) && isNumber(item.amount) ? { day: item.day, amount: item.amount } : null));
  if (numbers === null || days === null) return null;
  return { from: value.from, to: value.to, ...numbers, days };
}

export const dashboardFiguresPath = (today: string) => `/api/figures/dashboard?today=${encodeURIComponent(today)}`;
export const revenueFiguresPath = (from: string, to: string) =>
  `/api/figures/revenue?from=${encodeURIComponent(from)}&to=${encodeURIComponent(to)}`;

/** One line of a window of the confirmation list: the date that starts a day's run, or a booking as stored. */
export type BookingsEntryAnswer = { head: string } | { index: number; row: unknown };

export interface BookingsAnswer {
  today: string;
  /** Bookings listed, and lines in all: the bookings with their days' heads. */
  bookings: number;
  entries: number;
  from: number;
  window: BookingsEntryAnswer[];
}

export function decodeBookingsAnswer(value: unknown): BookingsAnswer | null {
  if (!isFields(value) || !isText(value.today)) return null;
  const numbers = numbersOf(value, ['bookings', 'entries', 'from'] as const);
  const window = listOf<BookingsEntryAnswer>(value.window, (item) => {
    if (isText(item.head)) return { head: item.head };
    return isNumber(item.index) && isFields(item.row) ? { index: item.index, row: item.row } : null;
  });
  if (numbers === null || window === null) return null;
  return { today: value.today, ...numbers, window };
}

export const bookingsWindowPath = (today: string, from: number, count: number) =>
  `/api/figures/bookings?today=${encodeURIComponent(today)}&from=${from}&count=${count}`;
