// The Dashboard's figures, recomputed from the whole lists at each drawing.
import type { Appointment, Bill, Expense, StaffMember } from '../../data/rows';
import { toDateKey } from '../../shell/dates';
import { formatRupees } from '../../shell/money';
import { PENDING_FIGURE } from '../../ui/pendingFigure';
import { shortWeekday } from '../bookings/bookingDates';
import { addDays } from './days';
import { dailyRevenue, DASHBOARD_RULES, sumOver } from './revenue';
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

function distinctCustomers(appointments: readonly Appointment[], bills: readonly Bill[]): number {
  // Numbers are compared as stored: one person written two ways counts twice.
  const mobiles = new Set<string>();
  for (const row of appointments) if (row.mobile) mobiles.add(row.mobile);
  for (const row of bills) if (row.mobile) mobiles.add(row.mobile);
  return mobiles.size;
}

export function staffPerformance(
  staff: readonly StaffMember[],
  appointments: readonly Appointment[],
): StaffPerformanceRow[] {
  const byName = new Map<string, number>();
  for (const row of appointments) byName.set(row.stylist, (byName.get(row.stylist) ?? 0) + 1);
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

export function dashboardFigures(lists: DashboardLists, now: Date): DashboardFigures {
  const { appointments, bills, expenses, staff } = lists;
  const today = toDateKey(now);
  const weekStart = addDays(today, -6);
  const monthStart = `${today.slice(0, 8)}01`;
  const seriesStart = addDays(today, -(SERIES_DAYS - 1));
  const first = seriesStart < monthStart ? seriesStart : monthStart;
  const byDay = dailyRevenue(appointments, bills, first, today, DASHBOARD_RULES);

  const todayRevenue = byDay.get(today) ?? 0;
  let todayExpenses = 0;
  for (const row of expenses) if (row.date === today) todayExpenses += row.amount ?? 0;
  let todayCount = 0;
  let completed = 0;
  let pending = 0;
  for (const row of appointments) {
    if (row.date === today) todayCount += 1;
    if (row.status === 'completed') completed += 1;
    if (row.status === 'pending' || row.status === 'confirmed') pending += 1;
  }

  const kpis: KpiCardData[] = [
    { id: 'today-revenue', label: "Today's Revenue", value: formatRupees(todayRevenue), icon: 'revenue' },
    { id: 'week-revenue', label: 'This Week Revenue', value: formatRupees(sumOver(byDay, weekStart, today)), icon: 'revenue' },
    { id: 'month-revenue', label: 'This Month Revenue', value: formatRupees(sumOver(byDay, monthStart, today)), icon: 'revenue' },
    { id: 'net-revenue', label: 'Net Revenue (today)', value: formatRupees(todayRevenue - todayExpenses), icon: 'revenue' },
    { id: 'today-appts', label: "Today's Appointments", value: String(todayCount), icon: 'appointments' },
    { id: 'completed-appts', label: 'Completed Appointments', value: String(completed), icon: 'appointments' },
    { id: 'pending-appts', label: 'Pending Appointments', value: String(pending), icon: 'appointments' },
    { id: 'customers', label: 'Total Customers', value: String(distinctCustomers(appointments, bills)), icon: 'clients' },
    { id: 'today-expenses', label: "Today's Expenses", value: formatRupees(todayExpenses), icon: 'ticket' },
  ];

  const series: ChartPoint[] = [];
  for (let i = 0; i < SERIES_DAYS; i += 1) {
    const date = addDays(seriesStart, i);
    series.push({ date, label: shortWeekday(date), value: byDay.get(date) ?? 0 });
  }
  return { kpis, series, staffRows: staffPerformance(staff, appointments) };
}
