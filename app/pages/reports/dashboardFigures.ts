// The Dashboard's figures: worked out once per list and day, the bills' part carried over a
// small change of the bills, and put together once per change of any part.
import { followingList, oncePerList } from '../../data/oncePerList';
import type { ListStep } from '../../data/listChanges';
import type { Appointment, Bill, Expense, StaffMember } from '../../data/rows';
import { toDateKey } from '../../shell/dates';
import { formatRupees } from '../../shell/money';
import { PENDING_FIGURE } from '../../ui/pendingFigure';
import { shortWeekday } from '../bookings/bookingDates';
import { addDays, dayOf, inPeriod } from './days';
import { DASHBOARD_RULES, sumOver } from './revenue';
import type { DashboardAnswer } from './figuresAnswers';
import type { ChartPoint, KpiCardData, StaffPerformanceRow } from './widgetTypes';

export interface DashboardLists {
  appointments: readonly Appointment[];
  bills: readonly Bill[];
  staff: readonly StaffMember[];
  expenses: readonly Expense[];
}

export interface DashboardFigures {
  kpis: KpiCardData[];
  series: ChartPoint[];
  staffRows: StaffPerformanceRow[];
}

/** Which lists have been read once; a figure waits for every list it is drawn from. */
export type DashboardLoaded = Record<keyof DashboardLists, boolean>;

const KPI_LISTS: Record<string, readonly (keyof DashboardLists)[]> = {
  'today-revenue': ['appointments', 'bills'],
  'week-revenue': ['appointments', 'bills'],
  'month-revenue': ['appointments', 'bills'],
  'net-revenue': ['appointments', 'bills', 'expenses'],
  'today-appts': ['appointments'],
  'completed-appts': ['appointments'],
  'pending-appts': ['appointments'],
  customers: ['appointments', 'bills'],
  'today-expenses': ['expenses'],
};

/** The key figures with the pending mark in place of each one whose lists are not all read. */
export function kpisAsRead(kpis: readonly KpiCardData[], loaded: DashboardLoaded): KpiCardData[] {
  return kpis.map((kpi) => {
    const lists = KPI_LISTS[kpi.id] ?? ['appointments', 'bills', 'staff', 'expenses'];
    return lists.every((list) => loaded[list]) ? kpi : { ...kpi, value: PENDING_FIGURE };
  });
}

const SERIES_DAYS = 14;

/** The days the Dashboard sums: the series' fourteen and this month's, up to today. */
function daysOf(today: string) {
  const weekStart = addDays(today, -6);
  const monthStart = `${today.slice(0, 8)}01`;
  const seriesStart = addDays(today, -(SERIES_DAYS - 1));
  return { weekStart, monthStart, seriesStart, first: seriesStart < monthStart ? seriesStart : monthStart };
}

interface AppointmentPart {
  /** Each summed day's revenue, days in the order first met. */
  byDay: Map<string, number>;
  todayCount: number;
  completed: number;
  pending: number;
  mobiles: Set<string>;
  byStylist: Map<string, number>;
}

const appointmentPart = oncePerList((appointments: readonly Appointment[], today: string): AppointmentPart => {
  const { first } = daysOf(today);
  const part: AppointmentPart = { byDay: new Map(), todayCount: 0, completed: 0, pending: 0, mobiles: new Set(), byStylist: new Map() };
  for (const row of appointments) {
    if (!(DASHBOARD_RULES.skipCancelled && row.status === 'cancelled') && inPeriod(row.date, first, today)) {
      part.byDay.set(row.date, (part.byDay.get(row.date) ?? 0) + row.price);
    }
    if (row.date === today) part.todayCount += 1;
    if (row.status === 'completed') part.completed += 1;
    if (row.status === 'pending' || row.status === 'confirmed') part.pending += 1;
    // Numbers are compared as stored: one person written two ways counts twice.
    if (row.mobile) part.mobiles.add(row.mobile);
    part.byStylist.set(row.stylist, (part.byStylist.get(row.stylist) ?? 0) + 1);
  }
  return part;
});

interface BillPart {
  /** The bills of each summed day in list order, days in the order first met. */
  byDay: Map<string, Bill[]>;
  /** How many bills carry each mobile. */
  mobiles: Map<string, number>;
}

function billPartOf(bills: readonly Bill[], today: string): BillPart {
  const { first } = daysOf(today);
  const part: BillPart = { byDay: new Map(), mobiles: new Map() };
  for (const row of bills) {
    const day = dayOf(row.date);
    if (inPeriod(day, first, today)) {
      const held = part.byDay.get(day);
      if (held) held.push(row);
      else part.byDay.set(day, [row]);
    }
    if (row.mobile) part.mobiles.set(row.mobile, (part.mobiles.get(row.mobile) ?? 0) + 1);
  }
  return part;
}

// A bill that moves to another day would need its place among that day's bills: worked out anew.
function billPartAfter(part: BillPart, step: ListStep<Bill>, today: string): BillPart | undefined {
  if (step.replaced.some(([old, next]) => dayOf(old.date) !== dayOf(next.date))) return undefined;
  const { first } = daysOf(today);
  const byDay = new Map(part.byDay);
  const mobiles = new Map(part.mobiles);
  const count = (mobile: string, by: number) => {
    if (!mobile) return;
    const left = (mobiles.get(mobile) ?? 0) + by;
    if (left > 0) mobiles.set(mobile, left);
    else mobiles.delete(mobile);
  };
  const gone = new Set(step.removed);
  for (const row of step.removed) {
    count(row.mobile, -1);
    const day = dayOf(row.date);
    const left = byDay.get(day)?.filter((held) => !gone.has(held));
    if (left && left.length > 0) byDay.set(day, left);
    else byDay.delete(day);
  }
  for (const [old, next] of step.replaced) {
    count(old.mobile, -1);
    count(next.mobile, 1);
    const day = dayOf(next.date);
    const held = byDay.get(day);
    if (held) byDay.set(day, held.map((row) => (row === old ? next : row)));
  }
  for (const row of step.appended) {
    count(row.mobile, 1);
    const day = dayOf(row.date);
    if (inPeriod(day, first, today)) byDay.set(day, [...(byDay.get(day) ?? []), row]);
  }
  return { byDay, mobiles };
}

const billPart = followingList(billPartOf, (part, step, _, today) => billPartAfter(part, step, today));

export function staffPerformance(
  staff: readonly StaffMember[],
  appointments: readonly Appointment[],
): StaffPerformanceRow[] {
  return performanceOf(staff, countByStylist(appointments));
}

function countByStylist(appointments: readonly Appointment[]): Map<string, number> {
  const byName = new Map<string, number>();
  for (const row of appointments) byName.set(row.stylist, (byName.get(row.stylist) ?? 0) + 1);
  return byName;
}

function performanceOf(staff: readonly StaffMember[], byName: ReadonlyMap<string, number>): StaffPerformanceRow[] {
  const counts = staff.map((member) => byName.get(member.name) ?? 0);
  const busiest = Math.max(1, ...counts);
  return staff.map((member, i) => ({
    id: member.id,
    name: member.name,
    role: member.role,
    bookings: counts[i] ?? 0,
    utilization: Math.round(((counts[i] ?? 0) / busiest) * 100),
  }));
}

interface Made {
  parts: readonly unknown[];
  figures: DashboardFigures;
}
let lastMade: Made | undefined;

export function dashboardFigures(lists: DashboardLists, now: Date): DashboardFigures {
  const { appointments, bills, expenses, staff } = lists;
  const today = toDateKey(now);
  const fromAppointments = appointmentPart(appointments, today);
  const fromBills = billPart(bills, today);
  // The same parts as the last drawing: the same figures, at no cost.
  const parts = [fromAppointments, fromBills, staff, expenses, today];
  if (lastMade && lastMade.parts.every((part, i) => part === parts[i])) return lastMade.figures;
  const figures = figuresOf(fromAppointments, fromBills, staff, expenses, today);
  lastMade = { parts, figures };
  return figures;
}

function figuresOf(
  fromAppointments: AppointmentPart,
  fromBills: BillPart,
  staff: readonly StaffMember[],
  expenses: readonly Expense[],
  today: string,
): DashboardFigures {
  const { weekStart, monthStart, seriesStart } = daysOf(today);
  // Each day's appointments first, then its bills in list order, as one running sum.
  const byDay = new Map(fromAppointments.byDay);
  for (const [day, dayBills] of fromBills.byDay) {
    let sum = byDay.get(day) ?? 0;
    for (const row of dayBills) sum += row.totalAmount;
    byDay.set(day, sum);
  }
  let customers = fromAppointments.mobiles.size;
  for (const mobile of fromBills.mobiles.keys()) if (!fromAppointments.mobiles.has(mobile)) customers += 1;

  const todayRevenue = byDay.get(today) ?? 0;
  let todayExpenses = 0;
  for (const row of expenses) if (row.date === today) todayExpenses += row.amount ?? 0;
  const kpis = kpisOf({
    todayRevenue,
    weekRevenue: sumOver(byDay, weekStart, today),
    monthRevenue: sumOver(byDay, monthStart, today),
    todayAppointments: fromAppointments.todayCount,
    completedAppointments: fromAppointments.completed,
    pendingAppointments: fromAppointments.pending,
    customers,
    todayExpenses,
  });

  const series: ChartPoint[] = [];
  for (let i = 0; i < SERIES_DAYS; i += 1) {
    const date = addDays(seriesStart, i);
    series.push({ date, label: shortWeekday(date), value: byDay.get(date) ?? 0 });
  }
  return { kpis, series, staffRows: performanceOf(staff, fromAppointments.byStylist) };
}

type KpiValues = Omit<DashboardAnswer, 'today' | 'series' | 'bookingsByStylist'>;

function kpisOf(values: KpiValues): KpiCardData[] {
  const { todayRevenue, todayExpenses } = values;
  return [
    { id: 'today-revenue', label: "Today's Revenue", value: formatRupees(todayRevenue), icon: 'revenue' },
    { id: 'week-revenue', label: 'This Week Revenue', value: formatRupees(values.weekRevenue), icon: 'revenue' },
    { id: 'month-revenue', label: 'This Month Revenue', value: formatRupees(values.monthRevenue), icon: 'revenue' },
    { id: 'net-revenue', label: 'Net Revenue (today)', value: formatRupees(todayRevenue - todayExpenses), icon: 'revenue' },
    { id: 'today-appts', label: "Today's Appointments", value: String(values.todayAppointments), icon: 'appointments' },
    { id: 'completed-appts', label: 'Completed Appointments', value: String(values.completedAppointments), icon: 'appointments' },
    { id: 'pending-appts', label: 'Pending Appointments', value: String(values.pendingAppointments), icon: 'appointments' },
    { id: 'customers', label: 'Total Customers', value: String(values.customers), icon: 'clients' },
    { id: 'today-expenses', label: "Today's Expenses", value: formatRupees(todayExpenses), icon: 'ticket' },
  ];
}

/** What is drawn before the first answer: fourteen empty days ending today, every figure 0. */
export function noFiguresYet(today: string): DashboardAnswer {
  const { seriesStart } = daysOf(today);
  return {
    today,
    todayRevenue: 0,
    weekRevenue: 0,
    monthRevenue: 0,
    todayAppointments: 0,
    completedAppointments: 0,
    pendingAppointments: 0,
    customers: 0,
    todayExpenses: 0,
    series: Array.from({ length: SERIES_DAYS }, (_, i) => ({ date: addDays(seriesStart, i), value: 0 })),
    bookingsByStylist: [],
  };
}

/** The Dashboard's figures from the core's answer, drawn exactly as from the lists. */
export function dashboardFiguresFromAnswer(answer: DashboardAnswer, staff: readonly StaffMember[]): DashboardFigures {
  const byStylist = new Map(answer.bookingsByStylist.map((entry) => [entry.name, entry.bookings]));
  return {
    kpis: kpisOf(answer),
    series: answer.series.map(({ date, value }) => ({ date, label: shortWeekday(date), value })),
    staffRows: performanceOf(staff, byStylist),
  };
}
