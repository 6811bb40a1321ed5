// Revenue of a period: appointment prices plus bill totals, without matching an
// appointment to the bill made for it. The Dashboard leaves cancelled
// appointments out; the Reports page counts every status.
import type { Appointment, Bill } from '../../data/rows';
import { dayOf, inPeriod } from './days';

export interface RevenueRules {
  /** The Dashboard's rule; the Reports page counts cancelled appointments too. */
  skipCancelled: boolean;
}

export const DASHBOARD_RULES: RevenueRules = { skipCancelled: true };

/** Revenue per day key over first..last, in one pass over each list. */
export function dailyRevenue(
  appointments: readonly Appointment[],
  bills: readonly Bill[],
  first: string,
  last: string,
  rules: RevenueRules,
): Map<string, number> {
  const byDay = new Map<string, number>();
  const add = (day: string, amount: number) => byDay.set(day, (byDay.get(day) ?? 0) + amount);
  for (const appointment of appointments) {
    if (rules.skipCancelled && appointment.status === 'cancelled') continue;
    if (inPeriod(appointment.date, first, last)) add(appointment.date, appointment.price);
  }
  for (const bill of bills) {
    const day = dayOf(bill.date);
    if (inPeriod(day, first, last)) add(day, bill.totalAmount);
  }
  return byDay;
}

export function sumOver(byDay: Map<string, number>, first: string, last: string): number {
  let total = 0;
  for (const [day, amount] of byDay) if (day >= first && day <= last) total += amount;
  return total;
}
