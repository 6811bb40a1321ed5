import { useMemo, useState } from 'react';
import { useAppointments } from '../../data/providers/AppointmentsProvider';
import { useBilling } from '../../data/providers/BillingProvider';
import { useExpenses } from '../../data/providers/ExpensesProvider';
import { toDateKey } from '../../shell/dates';
import { useToast } from '../../ui';
import { localMidnight } from './days';
import { exportRevenueCsv } from './revenueCsv';
import type { Appointment, Bill, Expense } from '../../data/rows';
import {
  buildRevenueReport,
  chartSeries,
  REPORT_PERIODS,
  reportRangeStart,
  type ReportPeriod,
  type RevenueReport,
} from './revenueReport';

/** Which lists have been read once; a total waits for every list it is drawn from. */
export interface ReportLoaded {
  appointments: boolean;
  bills: boolean;
  expenses: boolean;
}

export interface Range {
  start: Date;
  end: Date;
}

// The years a custom day may name. A date typed digit by digit passes through
// years such as 0002 and 0202, each of which would span hundreds of thousands of days.
export const FIRST_REPORT_DAY = '2000-01-01';
export const LAST_REPORT_DAY = '2999-12-31';

const isReportDay = (text: string) =>
  /^\d{4}-\d{2}-\d{2}$/.test(text) &&
  text >= FIRST_REPORT_DAY &&
  text <= LAST_REPORT_DAY &&
  !Number.isNaN(localMidnight(text).getTime());

// The range is worked out when the period or a date changes, and at no other time:
// a page left open past midnight keeps its days until the user chooses again.
export function rangeOf(period: ReportPeriod, customStart: string, customEnd: string, fallback?: Range): Range {
  if (period !== 'custom') return { start: reportRangeStart(period, new Date()), end: new Date() };
  // A date field that is empty or holds no valid day keeps the range shown before.
  if (!isReportDay(customStart) || !isReportDay(customEnd)) return fallback ?? rangeOf('today', '', '');
  return { start: localMidnight(customStart), end: localMidnight(customEnd) };
}

// The last report worked out, so that the page opened again over the same lists and days
// finds it ready instead of reading every row once more.
let lastReport: { inputs: readonly unknown[]; report: RevenueReport } | undefined;

function reportOver(appointments: readonly Appointment[], bills: readonly Bill[], expenses: readonly Expense[], range: Range) {
  const inputs = [appointments, bills, expenses, toDateKey(range.start), toDateKey(range.end)];
  if (lastReport && lastReport.inputs.every((input, i) => input === inputs[i])) return lastReport.report;
  const report = buildRevenueReport(appointments, bills, expenses, range.start, range.end);
  lastReport = { inputs, report };
  return report;
}

export function useReportsPage() {
  const { appointments, appointmentsLoaded } = useAppointments();
  const { bills, billsLoaded } = useBilling();
  const { expenses, expensesLoaded } = useExpenses();
  const toast = useToast();
  const [period, setPeriod] = useState<ReportPeriod>('week');
  const [customStart, setCustomStart] = useState(() => toDateKey(new Date()));
  const [customEnd, setCustomEnd] = useState(() => toDateKey(new Date()));
  const [range, setRange] = useState<Range>(() => rangeOf('week', '', ''));

  const report = useMemo(
    () => reportOver(appointments, bills, expenses, range),
    [appointments, bills, expenses, range],
  );
  const first = toDateKey(range.start);
  const last = toDateKey(range.end);

  const choosePeriod = (next: ReportPeriod) => {
    setPeriod(next);
    setRange((current) => rangeOf(next, customStart, customEnd, current));
  };
  const chooseStart = (text: string) => {
    setCustomStart(text);
    setRange((current) => rangeOf('custom', text, customEnd, current));
  };
  const chooseEnd = (text: string) => {
    setCustomEnd(text);
    setRange((current) => rangeOf('custom', customStart, text, current));
  };

  return {
    period,
    periodLabel: REPORT_PERIODS.find((entry) => entry.id === period)?.periodLabel ?? '',
    customStart,
    customEnd,
    report,
    loaded: { appointments: appointmentsLoaded, bills: billsLoaded, expenses: expensesLoaded } satisfies ReportLoaded,
    series: chartSeries(report),
    choosePeriod,
    chooseStart,
    chooseEnd,
    exportCsv: async () => {
      const outcome = await exportRevenueCsv(report, first, last);
      // The desktop says where the file went; a browser shows its own download.
      if (outcome.status === 'saved' && outcome.path !== null) toast.done(`Saved the revenue CSV to ${outcome.path}.`);
      else if (outcome.status === 'failed') toast.refused('Could not save the revenue CSV on this device.');
    },
  };
}
