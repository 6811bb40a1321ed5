// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { toDateKey } from '../../shell/dates';
import { localMidnight } from './days';
import { dashboardFigures } from './dashboardFigures';
import { appointment, at, bill, expense } from './fixtures';
import { buildRevenueReport, chartSeries, reportRangeStart } from './revenueReport';

const range = (first: string, last: string) => [localMidnight(first), localMidnight(last)] as const;

describe('report ranges', () => {
  it.each([
    ['today', '2026-12-14'],
    ['week', '2026-12-08'],
    ['month', '2026-12-01'],
  ] as const)('%s on 14 December starts on %s', (period, first) => {
    expect(toDateKey(reportRangeStart(period, at('2026-12-14')))).toBe(first);
    expect(reportRangeStart(period, at('2026-12-14')).getHours()).toBe(0);
  });

  it.each([
    ['a single day', '2026-12-10', '2026-12-10', 1, '10 Dec'],
    ['a week', '2026-12-08', '2026-12-14', 7, '8 Dec'],
    ['the whole month', '2026-12-01', '2026-12-31', 31, '1 Dec'],
    ['across a year end', '2026-12-30', '2027-01-02', 4, '30 Dec'],
    ['an end before the start', '2026-12-10', '2026-12-05', 1, '10 Dec'],
  ])('%s has its days as points', (_, first, last, days, label) => {
    const report = buildRevenueReport([], [], [], ...range(first, last));
    expect(report.series).toHaveLength(days);
    expect(report.series[0]).toEqual({ date: localMidnight(first).toISOString(), label, value: 0 });
  });

  it('draws a one-day series with the day before in front at 0', () => {
    const report = buildRevenueReport([appointment({ date: '2026-12-01', price: 900 })], [], [], ...range('2026-12-01', '2026-12-01'));
    expect(chartSeries(report).map((point) => [point.label, point.value])).toEqual([
      ['30 Nov', 0],
      ['1 Dec', 900],
    ]);
  });
});

describe('long ranges', () => {
  const rows = {
    appointments: [appointment({ date: '2026-01-01', price: 100 }), appointment({ date: '2026-01-07', price: 200 })],
    bills: [bill({ date: '2026-01-08T10:00:00.000Z', totalAmount: 50 }), bill({ date: '2999-12-31', totalAmount: 7 })],
  };

  it.each([
    ['92 days, a point a day', '2026-01-01', '2026-04-02', 92, [100, 0]],
    ['93 days, a point a week, the last one short', '2026-01-01', '2026-04-03', 14, [300, 50]],
    ['two years, a point a week', '2026-01-01', '2028-01-01', 105, [300, 50]],
    ['from 2026 to the last day allowed, a point a month', '2026-01-01', '2999-12-31', 974 * 12, [350, 0]],
  ])('%s', (_, first, last, points, [firstPoint, secondPoint]) => {
    const report = buildRevenueReport(rows.appointments, rows.bills, [], ...range(first, last));
    expect(report.series).toHaveLength(points);
    const values = report.series.map((point) => point.value);
    expect(values.slice(0, 2)).toEqual([firstPoint, secondPoint]);
    // Every row of the range is in one point, whatever the points' length.
    expect(values.reduce((sum, value) => sum + value, 0)).toBe(report.totalRevenue);
  });

  it('names a week and a month in the tooltip', () => {
    const weeks = buildRevenueReport([], [], [], ...range('2026-01-01', '2026-06-30')).series;
    expect(weeks[0]).toMatchObject({ label: '1 Jan', title: '1 Jan – 7 Jan' });
    expect(weeks.at(-1)?.title).toBe('25 Jun – 30 Jun');
    const months = buildRevenueReport([], [], [], ...range('2026-01-15', '2030-03-02')).series;
    expect(months[0]).toMatchObject({ date: localMidnight('2026-01-01').toISOString(), title: 'Jan 2026' });
    expect(months.at(-1)?.title).toBe('Mar 2030');
  });
});

describe('report totals', () => {
  const appointments = [
    appointment({ date: '2026-12-09', price: 600, status: 'completed' }),
    appointment({ date: '2026-12-10', price: 400, status: 'cancelled' }),
    appointment({ date: '2026-12-15', price: 5_000 }),
    appointment({ date: '', price: 7_000 }),
  ];
  const bills = [
    bill({ date: '2026-12-09T18:45:00.000Z', totalAmount: 1_500, amountPaid: 1_000, discount: 100 }),
    bill({ date: '2026-12-14', totalAmount: 500, amountPaid: 500, discount: 50.5 }),
    bill({ date: '2026-11-30', totalAmount: 9_999 }),
  ];
  const expenses = [expense({ date: '2026-12-10', amount: 3_500 }), expense({ date: '', amount: 80 })];

  it('counts every status, bills by their first ten characters, and the whole revenue per bill', () => {
    const report = buildRevenueReport(appointments, bills, expenses, ...range('2026-12-08', '2026-12-14'));
    expect(report).toMatchObject({
      totalRevenue: 3_000,
      totalExpenses: 3_500,
      billCount: 2,
      avgBill: 1_500,
      paidAmount: 1_500,
      pendingAmount: 500,
      discountAmount: 150.5,
    });
    expect(report.series.map((point) => point.value)).toEqual([0, 2_100, 400, 0, 0, 0, 500]);
    expect(report.periodAppointments).toEqual(appointments.slice(0, 2));
  });

  it('leaves a cancelled appointment out on the Dashboard but counts it in the report', () => {
    const day = '2026-12-10';
    const dash = dashboardFigures({ appointments, bills: [], staff: [], expenses: [] }, at(day));
    expect(dash.kpis[0]?.value).toBe('₹0');
    expect(buildRevenueReport(appointments, [], [], ...range(day, day)).totalRevenue).toBe(400);
  });

  it('counts a booking ahead only in a range that holds its day, and nothing with no bill', () => {
    const ahead = buildRevenueReport(appointments, [], [], ...range('2026-12-15', '2026-12-16'));
    expect([ahead.totalRevenue, ahead.billCount, ahead.avgBill]).toEqual([5_000, 0, 0]);
    const reversed = buildRevenueReport(appointments, bills, expenses, ...range('2026-12-10', '2026-12-05'));
    expect([reversed.totalRevenue, reversed.totalExpenses, reversed.periodBills.length]).toEqual([0, 0, 0]);
  });
});
