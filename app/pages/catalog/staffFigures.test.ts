// @vitest-environment node
import { noteListChange } from '../../data/listChanges';
import type { StaffMember } from '../../data/rows';
import { dayTallies, monthTallies, NO_WORK, payoutTotal, topPerformer, type WorkAppointment, type WorkBill } from './staffFigures';

const member = (id: string, name: string, extra: Partial<StaffMember> = {}): StaffMember => ({ id, name, role: 'Stylist', status: 'available', ...extra });

// A fixture month: March 2026, with one February record that must not count.
const appointments: WorkAppointment[] = [
  { id: 'ap-1', date: '2026-03-05', stylist: 'Asha', price: 500, status: 'cancelled' } as WorkAppointment,
  { id: 'ap-2', date: '2026-03-05', stylist: 'Asha', price: 700 },
  { id: 'ap-3', date: '2026-03-12', stylist: 'Ravi', price: 0 },
  { id: 'ap-4', date: '2026-03-05', stylist: 'Any', price: 300 },
  { id: 'ap-5', date: '2026-02-28', stylist: 'Ravi', price: 9000 },
  { id: 'ap-6', date: '2026-03-20', stylist: 'Meena', price: 1200 },
];
const bills: WorkBill[] = [
  { id: 'bill-1', date: '2026-03-05T10:30:00.000Z', staffName: 'Asha', totalAmount: 1200 },
  { id: 'bill-2', date: '2026-03-05', staffName: '', totalAmount: 800 },
  { id: 'bill-3', date: '2026-03-05', totalAmount: 800 },
  { id: 'bill-4', date: '2026-03-21', staffName: 'Meena', totalAmount: 700, paymentStatus: 'pending' } as WorkBill,
];

describe('day and month figures', () => {
  it('counts every appointment as a job and bills as revenue only, for the named member', () => {
    const day = dayTallies(appointments, bills, '2026-03-05');
    expect(day.get('Asha')).toEqual({ jobs: 2, revenue: 2400 });
    expect(day.get('Any')).toEqual({ jobs: 1, revenue: 300 });
    expect(day.has('')).toBe(false);
    expect(day.get('Ravi') ?? NO_WORK).toEqual({ jobs: 0, revenue: 0 });
  });

  it('keeps to the month, whatever the day chosen', () => {
    const month = monthTallies(appointments, bills, '2026-03');
    expect(month.get('Ravi')).toEqual({ jobs: 1, revenue: 0 });
    expect(month.get('Meena')).toEqual({ jobs: 1, revenue: 1900 });
  });
});

describe('figures followed as the lists change', () => {
  // Each change is noted as the table notes it; the figures must be those of the new lists counted afresh.
  it.each<[string, WorkAppointment[], WorkBill[]]>([
    ['a bill added on the day', appointments, [...bills, { id: 'bill-5', date: '2026-03-05', staffName: 'Ravi', totalAmount: 450 }]],
    ['a bill added on another day', appointments, [...bills, { id: 'bill-5', date: '2026-04-01', staffName: 'Ravi', totalAmount: 450 }]],
    ['an appointment moved out of the day', appointments.map((a) => (a.id === 'ap-2' ? { ...a, date: '2026-03-06' } : a)), bills],
    ['a bill dropped', appointments, bills.filter((b) => b.id !== 'bill-1')],
    ['a bill of another day changed', appointments, bills.map((b) => (b.id === 'bill-4' ? { ...b, totalAmount: 900 } : b))],
  ])('after %s', (_, nextAppointments, nextBills) => {
    const before = { appointments: [...appointments], bills: [...bills] };
    dayTallies(before.appointments, before.bills, '2026-03-05');
    monthTallies(before.appointments, before.bills, '2026-03');
    noteListChange(before.appointments, nextAppointments);
    noteListChange(before.bills, nextBills);
    const fresh = { appointments: nextAppointments.map((a) => ({ ...a })), bills: nextBills.map((b) => ({ ...b })) };
    expect(dayTallies(nextAppointments, nextBills, '2026-03-05')).toEqual(dayTallies(fresh.appointments, fresh.bills, '2026-03-05'));
    expect(monthTallies(nextAppointments, nextBills, '2026-03')).toEqual(monthTallies(fresh.appointments, fresh.bills, '2026-03'));
  });

  it('leaves the figures of the lists they were worked out for as they were', () => {
    const first = [...bills];
    const day = dayTallies(appointments, first, '2026-03-05');
    const held = structuredClone(day);
    noteListChange(first, [...first, { id: 'bill-6', date: '2026-03-05', staffName: 'Asha', totalAmount: 100 }]);
    expect(dayTallies(appointments, first, '2026-03-05')).toEqual(held);
  });
});

describe('top performer', () => {
  const month = monthTallies(appointments, bills, '2026-03');

  it.each<[string, StaffMember[], string | null]>([
    ['the highest revenue', [member('1', 'Meena'), member('2', 'Asha')], '2'],
    ['the earlier of an equal pair', [member('1', 'Asha'), member('2', 'Asha')], '1'],
    ['nobody when all jobs are at 0', [member('1', 'Ravi')], null],
    ['nobody without figures', [member('1', 'Nobody')], null],
    ['nobody without staff', [], null],
  ])('is %s', (_, staff, id) => {
    expect(topPerformer(staff, month)?.member.id ?? null).toBe(id);
  });

  it('wins on revenue alone, not on jobs', () => {
    const tallies = new Map([['A', { jobs: 9, revenue: 100 }], ['B', { jobs: 1, revenue: 101 }]]);
    expect(topPerformer([member('1', 'A'), member('2', 'B')], tallies)?.tally).toEqual({ jobs: 1, revenue: 101 });
  });
});

describe('payout', () => {
  it('adds the stored salaries, absent ones as 0, whatever status or attendance', () => {
    expect(payoutTotal([member('1', 'A', { salary: 25000, status: 'leave' }), member('2', 'B'), member('3', 'C', { salary: 0 }), member('4', 'D', { salary: 18000.5, status: 'inactive' })])).toBe(43000.5);
    expect(payoutTotal([])).toBe(0);
  });
});
