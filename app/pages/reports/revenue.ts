// Revenue of a period: appointment prices plus bill totals, without matching an
// appointment to the bill made for it. The Dashboard leaves cancelled
// appointments out; the Reports page counts every status.

export interface RevenueRules {
  /** The Dashboard's rule; the Reports page counts cancelled appointments too. */
  skipCancelled: boolean;
}

export const DASHBOARD_RULES: RevenueRules = { skipCancelled: true };

export function sumOver(byDay: Map<string, number>, first: string, last: string): number {
  let total = 0;
  for (const [day, amount] of byDay) if (day >= first && day <= last) total += amount;
  return total;
}
