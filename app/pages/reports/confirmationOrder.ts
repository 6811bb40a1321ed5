import { sortedAfterStep } from '../../data/listChanges';
import { followingList } from '../../data/oncePerList';
import type { Appointment } from '../../data/rows/appointments';

// "10:30 AM" as minutes after midnight; a label that is not a time sorts first.
function minutesOf(time: string): number {
  const match = /^(\d{1,2}):(\d{2})\s*([AP]M)$/i.exec(time.trim());
  if (!match) return -1;
  const hours = Number(match[1]) % 12 + (match[3]?.toUpperCase() === 'PM' ? 12 : 0);
  return hours * 60 + Number(match[2]);
}

interface Place {
  group: number;
  day: string;
  minutes: number;
}

interface Placed extends Place {
  row: Appointment;
  position: number;
}

const placeOf = (row: Appointment, today: string): Place => ({
  group: row.date === today ? 0 : row.date > today ? 1 : 2,
  day: row.date,
  minutes: minutesOf(row.time),
});

// Ties are left to the list's order.
function comparePlaces(a: Place, b: Place): number {
  if (a.group !== b.group) return a.group - b.group;
  // The past runs newest first; today and the coming days soonest first.
  const direction = a.group === 2 ? -1 : 1;
  if (a.day !== b.day) return (a.day < b.day ? -1 : 1) * direction;
  if (a.minutes !== b.minutes) return (a.minutes - b.minutes) * direction;
  return 0;
}

const compare = (a: Placed, b: Placed) => comparePlaces(a, b) || a.position - b.position;

/**
 * Every appointment, today's first by time, then the coming days, then the past newest
 * first, so that staff find the day's bookings on the first screen. `today` is a date key.
 */
export function confirmationOrder(appointments: readonly Appointment[], today: string): Appointment[] {
  const placed = appointments.map((row, position): Placed => ({ row, position, ...placeOf(row, today) }));
  placed.sort(compare);
  return placed.map((entry) => entry.row);
}

/** The same order, worked out once per list and day and carried over a small change of the list. */
export const bookingsInOrder = followingList(
  (appointments: readonly Appointment[], today: string) => confirmationOrder(appointments, today),
  (ordered, step, _, today) => sortedAfterStep(ordered, step, (a, b) => comparePlaces(placeOf(a, today), placeOf(b, today))),
);
