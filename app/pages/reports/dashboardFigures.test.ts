// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { noteListChange } from '../../data/listChanges';
import type { Bill } from '../../data/rows';
import { dashboardFigures, type DashboardLists } from './dashboardFigures';
import { appointment, at, bill, expense, stylist } from './fixtures';

const NONE: DashboardLists = { appointments: [], bills: [], staff: [], expenses: [] };

const figure = (lists: Partial<DashboardLists>, today: string, id: string) =>
  dashboardFigures({ ...NONE, ...lists }, at(today)).kpis.find((kpi) => kpi.id === id)?.value;

describe('dashboard key figures over a month', () => {
  const lists: DashboardLists = {
    appointments: [
      appointment({ date: '2026-12-14', price: 500, status: 'completed' }),
      appointment({ date: '2026-12-14', price: 700, status: 'cancelled', mobile: '' }),
      appointment({ date: '2026-12-14', price: 300, status: 'no-show', mobile: '98765 43210' }),
      appointment({ date: '2026-12-15', price: 900, status: 'pending', stylist: 'Ravi' }),
      appointment({ date: '2026-12-09', price: 1_000, status: 'completed' }),
      appointment({ date: '2026-11-30', price: 2_000, status: 'completed', stylist: 'Any' }),
      appointment({ date: '', price: 400, status: 'confirmed' }),
    ],
    bills: [
      bill({ date: '2026-12-14T09:12:00.000Z', totalAmount: 1_200, mobile: '9876543210' }),
      bill({ date: '2026-12-01', totalAmount: 800, paymentStatus: 'pending', amountPaid: 0 }),
      bill({ date: '', totalAmount: 5_000 }),
    ],
    staff: [stylist('Meera'), stylist('Ravi', 'Colourist'), stylist('Sana')],
    expenses: [expense({ amount: 2_500 }), expense({ date: '2026-12-13', amount: 100 })],
  };
  const figures = dashboardFigures(lists, at('2026-12-14'));

  it('reads the nine cards in order', () => {
    expect(figures.kpis.map((kpi) => [kpi.label, kpi.value])).toEqual([
      // 500 + 300 (no-show counts) + 1,200 (a time-stamped bill counts on its first ten characters)
      ["Today's Revenue", '₹2,000'],
      ['This Week Revenue', '₹3,000'],
      ['This Month Revenue', '₹3,800'],
      ['Net Revenue (today)', '₹-500'],
      ["Today's Appointments", '3'],
      ['Completed Appointments', '3'],
      ['Pending Appointments', '2'],
      // '9876543210' twice, '98765 43210' apart, the bills' own number; an empty mobile is nobody
      ['Total Customers', '3'],
      ["Today's Expenses", '₹2,500'],
    ]);
  });

  it('draws fourteen days ending today, the last equal to today', () => {
    expect(figures.series).toHaveLength(14);
    expect(figures.series[0]).toEqual({ date: '2026-12-01', label: 'Tue', value: 800 });
    expect(figures.series.at(-1)).toEqual({ date: '2026-12-14', label: 'Mon', value: 2_000 });
    expect(figures.series.find((point) => point.date === '2026-12-09')?.value).toBe(1_000);
  });

  it('counts bookings by exact stylist name over every date and status', () => {
    expect(figures.staffRows.map((row) => [row.name, row.bookings, row.utilization])).toEqual([
      ['Meera', 5, 100],
      ['Ravi', 1, 20],
      ['Sana', 0, 0],
    ]);
  });
});

describe('dashboard periods at month edges', () => {
  const appointments = [
    appointment({ date: '2026-11-28', price: 100, status: 'completed' }),
    appointment({ date: '2026-11-30', price: 200, status: 'completed' }),
    appointment({ date: '2026-12-01', price: 400, status: 'completed' }),
    appointment({ date: '2026-12-03', price: 800, status: 'completed' }),
  ];
  it.each([
    ['the 1st: the month is today alone', '2026-12-01', ['₹400', '₹700', '₹400']],
    ['the 3rd: the week reaches back into November', '2026-12-03', ['₹800', '₹1,500', '₹1,200']],
  ])('%s', (_, today, [day, week, month]) => {
    expect(figure({ appointments }, today, 'today-revenue')).toBe(day);
    expect(figure({ appointments }, today, 'week-revenue')).toBe(week);
    expect(figure({ appointments }, today, 'month-revenue')).toBe(month);
  });

  it('shows zeros, fourteen flat points and staff at 0 with no rows', () => {
    const empty = dashboardFigures({ ...NONE, staff: [stylist('Meera'), stylist('Meera')] }, at('2026-12-14'));
    expect(empty.kpis.map((kpi) => kpi.value)).toEqual(['₹0', '₹0', '₹0', '₹0', '0', '0', '0', '0', '₹0']);
    expect(empty.series.every((point) => point.value === 0)).toBe(true);
    expect(empty.staffRows.map((row) => [row.bookings, row.utilization])).toEqual([
      [0, 0],
      [0, 0],
    ]);
  });

  it('gives two members of one name the bookings of that name', () => {
    const rows = dashboardFigures({ ...NONE, appointments, staff: [stylist('Meera'), stylist('Meera')] }, at('2026-12-14'));
    expect(rows.staffRows.map((row) => row.bookings)).toEqual([4, 4]);
  });
});

describe('dashboard figures after a change of the bills', () => {
  const TODAY = '2026-12-14';
  const first = bill({ date: '2026-12-14T09:00:00.000Z', totalAmount: 0.1, mobile: '91' });
  const second = bill({ date: '2026-12-14', totalAmount: 0.2, mobile: '92' });
  const older = bill({ date: '2026-12-02', totalAmount: 300, mobile: '96' });
  const lists: DashboardLists = {
    appointments: [appointment({ date: TODAY, price: 0.7, mobile: '92' })],
    bills: [first, older, second],
    staff: [stylist('Meera')],
    expenses: [],
  };

  it.each<[string, (bills: readonly Bill[]) => Bill[]]>([
    ['a bill added today', (bills) => [...bills, bill({ date: TODAY, totalAmount: 0.3, mobile: '93' })]],
    ['a bill added on a day not summed', (bills) => [...bills, bill({ date: '2026-10-01', totalAmount: 9, mobile: '94' })]],
    ['a bill changed in place', (bills) => bills.map((row) => (row === older ? { ...row, totalAmount: 0.4, mobile: '95' } : row))],
    ['a bill moved to another day', (bills) => bills.map((row) => (row === first ? { ...row, date: '2026-12-03' } : row))],
    ['the only bill of a day removed', (bills) => bills.filter((row) => row !== older)],
    ['a mobile shared with an appointment removed', (bills) => bills.filter((row) => row !== second)],
  ])('after %s, reads as the lists worked out afresh', (_, change) => {
    dashboardFigures(lists, at(TODAY));
    const bills = change(lists.bills);
    noteListChange(lists.bills, bills);
    const followed = dashboardFigures({ ...lists, bills }, at(TODAY));
    // A list never seen before has nothing to follow from.
    expect(followed).toEqual(dashboardFigures({ ...lists, bills: [...bills] }, at(TODAY)));
  });
});
