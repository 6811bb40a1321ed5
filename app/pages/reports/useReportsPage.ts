import { useMemo, useState } from 'react';
import { dataApi } from '../../data/dataApi';
import { useFigures } from '../../data/useFigures';
import { decodeAppointment, decodeBill } from '../../data/rows';
import { toDateKey } from '../../shell/dates';
import type { SaveOutcome } from '../../platform/files';
import { useToast } from '../../ui';
import { localMidnight } from './days';
import { exportRevenueCsv } from './revenueCsv';
import { decodeRevenueAnswer, FIGURE_TABLES, FIGURES_POLL_MS, revenueFiguresPath } from './figuresAnswers';
import {
  buildRevenueReport,
  chartSeries,
  REPORT_PERIODS,
  reportRangeStart,
  revenueReportFromAnswer,
  type ReportPeriod,
  type RevenueTotals,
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

// The rows of every table, read whole for the one moment that needs each row: the export.
async function rowsOf<T>(table: string, decode: (value: unknown) => T | null): Promise<T[]> {
  const answer = await dataApi.read(table);
  const rows = answer.kind === 'whole' ? answer.rows : [];
  return rows.map(decode).filter((row): row is T => row !== null);
}

const EMPTY_ANSWER = {
  from: '',
  to: '',
  totalRevenue: 0,
  totalExpenses: 0,
  billCount: 0,
  paidAmount: 0,
  pendingAmount: 0,
  discountAmount: 0,
  days: [],
};

export function useReportsPage() {
  const toast = useToast();
  const [period, setPeriod] = useState<ReportPeriod>('week');
  const [customStart, setCustomStart] = useState(() => toDateKey(new Date()));
  const [customEnd, setCustomEnd] = useState(() => toDateKey(new Date()));
  const [range, setRange] = useState<Range>(() => rangeOf('week', '', ''));

  const first = toDateKey(range.start);
  const last = toDateKey(range.end);
  // The core sums the range over the whole store; the page reads only the sums.
  const path = revenueFiguresPath(first, last);
  const { answer, answerPath } = useFigures(path, decodeRevenueAnswer, { tables: FIGURE_TABLES, pollMs: FIGURES_POLL_MS });
  const read = answer !== null && answerPath === path;
  // Until the range's own answer is read, its totals are drawn as still being read.
  const report = useMemo<RevenueTotals>(
    () => revenueReportFromAnswer(read ? answer : EMPTY_ANSWER, range.start, range.end),
    [read, answer, range],
  );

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
    loaded: { appointments: read, bills: read, expenses: read } satisfies ReportLoaded,
    series: chartSeries(report),
    choosePeriod,
    chooseStart,
    chooseEnd,
    exportCsv: async () => {
      let outcome: SaveOutcome;
      try {
        const [appointments, bills] = await Promise.all([rowsOf('appointments', decodeAppointment), rowsOf('bills', decodeBill)]);
        outcome = await exportRevenueCsv(buildRevenueReport(appointments, bills, [], range.start, range.end), first, last);
      } catch {
        outcome = { status: 'failed' };
      }
      // The desktop says where the file went; a browser shows its own download.
      if (outcome.status === 'saved' && outcome.path !== null) toast.done(`Saved the revenue CSV to ${outcome.path}.`);
      else if (outcome.status === 'failed') toast.refused('Could not save the revenue CSV on this device.');
    },
  };
}
