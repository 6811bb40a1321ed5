// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Appointment } from '../../data/rows/appointments';
import { noteListChange } from '../../data/listChanges';
import { bookingsInOrder, confirmationOrder } from './confirmationOrder';

const booking = (id: string, date: string, time: string): Appointment =>
  ({ id, clientName: id, mobile: '', service: 'Cut', stylist: 'Meera', date, time, durationMinutes: 30, price: 500, status: 'confirmed' }) as Appointment;

describe('confirmationOrder', () => {
  it("puts today's bookings first by time, then the coming days, then the past newest first, keeping every row", () => {
    const rows = [
      booking('past-old', '2026-01-02', '10:00 AM'),
      booking('next-week', '2026-03-20', '10:00 AM'),
      booking('today-late', '2026-03-12', '06:30 PM'),
      booking('yesterday-morning', '2026-03-11', '10:00 AM'),
      booking('tomorrow', '2026-03-13', '11:00 AM'),
      booking('today-noon', '2026-03-12', '12:00 PM'),
      booking('yesterday-evening', '2026-03-11', '05:00 PM'),
      booking('today-early', '2026-03-12', '10:30 AM'),
      booking('today-noon-second', '2026-03-12', '12:00 PM'),
    ];
    expect(confirmationOrder(rows, '2026-03-12').map((row) => row.id)).toEqual([
      'today-early',
      'today-noon',
      'today-noon-second',
      'today-late',
      'tomorrow',
      'next-week',
      'yesterday-evening',
      'yesterday-morning',
      'past-old',
    ]);
  });

  it('leaves the list handed in as it was', () => {
    const rows = [booking('a', '2026-01-01', '10:00 AM'), booking('b', '2026-03-12', '10:00 AM')];
    confirmationOrder(rows, '2026-03-12');
    expect(rows.map((row) => row.id)).toEqual(['a', 'b']);
  });
});

describe('bookingsInOrder', () => {
  const TODAY = '2026-03-12';
  const rows = [
    booking('past', '2026-01-02', '10:00 AM'),
    booking('today', TODAY, '12:00 PM'),
    booking('tomorrow', '2026-03-13', '11:00 AM'),
  ];
  it.each<[string, (list: Appointment[]) => Appointment[]]>([
    ['a booking added at a time already taken', (list) => [...list, booking('today-too', TODAY, '12:00 PM')]],
    ['a booking confirmed in place', (list) => list.map((row) => (row.id === 'today' ? { ...row, status: 'completed' } : row))],
    ['a booking moved to another day', (list) => list.map((row) => (row.id === 'past' ? { ...row, date: '2026-03-20' } : row))],
    ['a booking removed', (list) => list.filter((row) => row.id !== 'today')],
  ])('after %s, orders as a fresh sort', (_, change) => {
    bookingsInOrder(rows, TODAY);
    const next = change(rows);
    noteListChange(rows, next);
    expect(bookingsInOrder(next, TODAY)).toEqual(confirmationOrder(next, TODAY));
  });
});
