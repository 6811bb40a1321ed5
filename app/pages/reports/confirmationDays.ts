import type { Appointment } from '../../data/rows/appointments';
import { weekdayDayMonth } from '../bookings/bookingDates';

/** One line of the confirmation list: a day's head, or a booking with its place in the list handed in. */
export type ConfirmationEntry = { kind: 'day'; head: string } | { kind: 'booking'; row: Appointment; index: number };

const nextDay = (key: string) => {
  const [year = 1970, month = 1, day = 1] = key.split('-').map(Number);
  const next = new Date(Date.UTC(year, month - 1, day + 1));
  return next.toISOString().slice(0, 10);
};

/**
 * The head of a booking's day: "Today", "Tomorrow", a coming day as "Friday, 19 December"
 * (with its year when that is not this year's), and "Earlier" for every past day and any
 * date that is no day. `today` is a date key.
 */
export function dayHead(date: string, today: string): string {
  if (date === today) return 'Today';
  if (!/^\d{4}-\d{2}-\d{2}$/.test(date) || date < today) return 'Earlier';
  if (date === nextDay(today)) return 'Tomorrow';
  const named = weekdayDayMonth(date);
  return date.slice(0, 4) === today.slice(0, 4) ? named : `${named} ${date.slice(0, 4)}`;
}

/** The bookings in the order handed in, with a head before each run of one day's bookings. */
export function withDayHeads(rows: readonly Appointment[], today: string): ConfirmationEntry[] {
  const entries: ConfirmationEntry[] = [];
  let last: string | null = null;
  // One head per run of equal days: a name is worked out only where the day changes.
  let lastDate: string | null = null;
  rows.forEach((row, index) => {
    if (row.date !== lastDate) {
      lastDate = row.date;
      const head = dayHead(row.date, today);
      if (head !== last) entries.push({ kind: 'day', head });
      last = head;
    }
    entries.push({ kind: 'booking', row, index });
  });
  return entries;
}
