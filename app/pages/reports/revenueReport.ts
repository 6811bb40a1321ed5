// The Reports page's figures over a chosen period, both ends included.
import type { Appointment, Bill, Expense } from '../../data/rows';
import { toDateKey } from '../../shell/dates';
import { dayShortMonth } from '../bookings/bookingDates';
import { addDays, dayOf, inPeriod, localMidnight } from './days';
import type { RevenueAnswer } from './figuresAnswers';
import type { ChartPoint } from './widgetTypes';

export type ReportPeriod = 'today' | 'week' | 'month' | 'custom';

export const REPORT_PERIODS: readonly { id: ReportPeriod; label: string; periodLabel: string }[] = [
  { id: 'today', label: 'Today', periodLabel: 'today' },
  { id: 'week', label: 'This Week', periodLabel: 'last 7 days' },
  { id: 'month', label: 'This Month', periodLabel: 'this month' },
  { id: 'custom', label: 'Custom Range', periodLabel: 'selected range' },
];

export interface RevenueTotals {
  series: ChartPoint[];
  totalRevenue: number;
  totalExpenses: number;
  billCount: number;
  avgBill: number;
  paidAmount: number;
  pendingAmount: number;
  discountAmount: number;
}

export interface RevenueReport extends RevenueTotals {
  periodAppointments: Appointment[];
  periodBills: Bill[];
}

/** The local midnight that begins a fixed period's first day. */
export function reportRangeStart(period: Exclude<ReportPeriod, 'custom'>, now: Date): Date {
  const today = toDateKey(now);
  if (period === 'today') return localMidnight(today);
  if (period === 'week') return localMidnight(addDays(today, -6));
  return localMidnight(`${today.slice(0, 8)}01`);
}

function pointOf(key: string): ChartPoint {
  return { date: localMidnight(key).toISOString(), label: dayShortMonth(key), value: 0 };
}

/** The longest range drawn a day a point; up to `WEEKLY_UP_TO` days a week a point, then a month. */
export const DAILY_UP_TO = 92;
export const WEEKLY_UP_TO = 731;

const MONTH_YEAR = new Intl.DateTimeFormat('en-IN', { month: 'short', year: 'numeric' });

interface Buckets {
  series: ChartPoint[];
  /** The point a day key falls in; every key passed lies in the range. */
  pointOf: (key: string) => ChartPoint | undefined;
}

// A long range is summed by week or month, so that the chart holds at most a few hundred
// points a century rather than a point a day.
function bucketsOf(first: string, last: string): Buckets {
  const days = dayCount(first, last);
  if (days <= DAILY_UP_TO) {
    const byDay = new Map<string, ChartPoint>();
    const series: ChartPoint[] = [];
    for (let i = 0; i < days; i += 1) {
      const key = addDays(first, i);
      const point = pointOf(key);
      series.push(point);
      byDay.set(key, point);
    }
    return { series, pointOf: (key) => byDay.get(key) };
  }
  if (days <= WEEKLY_UP_TO) {
    const series: ChartPoint[] = [];
    for (let i = 0; i < days; i += 7) {
      const key = addDays(first, i);
      const end = addDays(first, Math.min(i + 6, days - 1));
      series.push({ ...pointOf(key), title: `${dayShortMonth(key)} – ${dayShortMonth(end)}` });
    }
    return { series, pointOf: (key) => series[Math.floor((dayCount(first, key) - 1) / 7)] };
  }
  const [firstYear, firstMonth] = utcParts(first);
  const [lastYear, lastMonth] = utcParts(last);
  const months = (lastYear - firstYear) * 12 + (lastMonth - firstMonth) + 1;
  const series: ChartPoint[] = [];
  for (let i = 0; i < months; i += 1) {
    const start = new Date(firstYear, firstMonth + i, 1);
    const label = MONTH_YEAR.format(start);
    series.push({ date: start.toISOString(), label, value: 0, title: label });
  }
  return {
    series,
    pointOf: (key) => {
      const [year, month] = utcParts(key);
      return series[(year - firstYear) * 12 + (month - firstMonth)];
    },
  };
}

/** The number of days first..last, at least 1 (an end before the start gives the start alone). */
export function dayCount(first: string, last: string): number {
  const days = Math.round((Date.UTC(...utcParts(last)) - Date.UTC(...utcParts(first))) / 86_400_000) + 1;
  return Math.max(1, days);
}

function utcParts(key: string): [number, number, number] {
  const [year = 1970, month = 1, day = 1] = key.split('-').map(Number);
  return [year, month - 1, day];
}

export function buildRevenueReport(
  appointments: readonly Appointment[],
  bills: readonly Bill[],
  expenses: readonly Expense[],
  rangeStart: Date,
  rangeEnd: Date,
): RevenueReport {
  const first = toDateKey(rangeStart);
  const last = toDateKey(rangeEnd);
  const { series, pointOf: pointOfDay } = bucketsOf(first, last);

  let totalRevenue = 0;
  const periodAppointments: Appointment[] = [];
  // Every status counts here, cancelled ones too.
  for (const row of appointments) {
    if (!inPeriod(row.date, first, last)) continue;
    periodAppointments.push(row);
    totalRevenue += row.price;
    const point = pointOfDay(row.date);
    if (point) point.value += row.price;
  }

  let paidAmount = 0;
  let pendingAmount = 0;
  let discountAmount = 0;
  const periodBills: Bill[] = [];
  for (const row of bills) {
    const day = dayOf(row.date);
    if (!inPeriod(day, first, last)) continue;
    periodBills.push(row);
    totalRevenue += row.totalAmount;
    paidAmount += row.amountPaid;
    pendingAmount += row.totalAmount - row.amountPaid;
    discountAmount += row.discount;
    const point = pointOfDay(day);
    if (point) point.value += row.totalAmount;
  }

  let totalExpenses = 0;
  for (const row of expenses) if (inPeriod(dayOf(row.date), first, last)) totalExpenses += row.amount ?? 0;

  const billCount = periodBills.length;
  return {
    series,
    totalRevenue,
    totalExpenses,
    billCount,
    avgBill: billCount > 0 ? totalRevenue / billCount : 0,
    paidAmount,
    pendingAmount,
    discountAmount,
    periodAppointments,
    periodBills,
  };
}

/** The report's figures from the core's answer, bucketed into the chart's points as the rows would be. */
export function revenueReportFromAnswer(answer: RevenueAnswer, rangeStart: Date, rangeEnd: Date): RevenueTotals {
  const { series, pointOf: pointOfDay } = bucketsOf(toDateKey(rangeStart), toDateKey(rangeEnd));
  for (const { day, amount } of answer.days) {
    const point = pointOfDay(day);
    if (point) point.value += amount;
  }
  const { totalRevenue, billCount } = answer;
  return {
    series,
    totalRevenue,
    totalExpenses: answer.totalExpenses,
    billCount,
    avgBill: billCount > 0 ? totalRevenue / billCount : 0,
    paidAmount: answer.paidAmount,
    pendingAmount: answer.pendingAmount,
    discountAmount: answer.discountAmount,
  };
}

/** What the chart draws: a one-day series gets the day before in front, at 0. */
export function chartSeries(report: Pick<RevenueTotals, 'series'>): ChartPoint[] {
  const [only] = report.series;
  if (report.series.length >= 2 || !only) return report.series;
  return [pointOf(addDays(pointDayKey(only.date), -1)), only];
}

function pointDayKey(iso: string): string {
  return toDateKey(new Date(iso));
}
