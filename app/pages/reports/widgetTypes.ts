// What the Dashboard and the Reports page hand their widgets, computed and formatted.

/** One day of a revenue series; a series is oldest first and has at least two points. */
export interface ChartPoint {
  /** A date key (Dashboard) or the ISO instant that begins the local day (Reports). */
  date: string;
  /** The axis label, ready to show. */
  label: string;
  value: number;
  /** The tooltip's name of a point that sums a week or a month; a day's point names its day. */
  title?: string;
}

export type KpiIcon = 'revenue' | 'appointments' | 'clients' | 'ticket';

export interface KpiCardData {
  id: string;
  label: string;
  value: string;
  icon: KpiIcon;
}

export interface StaffPerformanceRow {
  id: string;
  name: string;
  role: string;
  bookings: number;
  utilization: number;
}
