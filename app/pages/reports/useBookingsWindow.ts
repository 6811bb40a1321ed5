import { decodeAppointment, type Appointment } from '../../data/rows';
import { useListWindow, type ListWindowSource, type WindowPart } from '../../data/useListWindow';
import { readAnswer } from '../../data/useFigures';
import { dayHead, type ConfirmationEntry } from './confirmationDays';
import { bookingsWindowPath, decodeBookingsAnswer, FIGURES_POLL_MS } from './figuresAnswers';

export interface BookingsWindow {
  /** Lines of the whole list (bookings and their days' heads), 0 until the first answer. */
  entries: number;
  /** Bookings listed; null until the first answer. */
  bookings: number | null;
  /** The line at `index`, or nothing while its part of the list is being read. */
  entryAt: (index: number) => ConfirmationEntry | undefined;
  /** Has the lines first..last read, where they are not held yet. */
  want: (first: number, last: number) => void;
  /** The row as the store holds it, for a write that changes only what it changes. */
  storedRow: (id: string) => object | undefined;
  /** Shows `next` in place of the row of its id at once; answers how to put the row back. */
  patch: (next: Appointment) => () => void;
}

async function readBookings(today: string, from: number, count: number): Promise<WindowPart<ConfirmationEntry, number> | null> {
  const answer = await readAnswer(bookingsWindowPath(today, from, count), decodeBookingsAnswer);
  if (answer === null || answer.today !== today) return null;
  const lines: ConfirmationEntry[] = [];
  const stored: [string, object][] = [];
  for (const item of answer.window) {
    if ('head' in item) {
      lines.push({ kind: 'day', head: dayHead(item.head, answer.today) });
      continue;
    }
    const row = decodeAppointment(item.row);
    if (row === null) continue;
    stored.push([row.id, item.row as object]);
    lines.push({ kind: 'booking', row, index: item.index });
  }
  return { total: answer.entries, extra: answer.bookings, lines, stored };
}

const BOOKINGS: ListWindowSource<ConfirmationEntry, Appointment, number> = {
  read: readBookings,
  rowOf: (line) => (line.kind === 'booking' ? line.row : undefined),
  withRow: (line, row) => (line.kind === 'booking' ? { ...line, row } : line),
};

const TABLES = ['appointments'];

/**
 * The Dashboard's confirmation list in the core's order, read a block of lines at a time as they
 * come near the view, and read again whenever the appointments may have changed.
 */
export function useBookingsWindow(today: string): BookingsWindow {
  const list = useListWindow(BOOKINGS, { key: today, tables: TABLES, pollMs: FIGURES_POLL_MS });
  return {
    entries: list.total,
    bookings: list.extra,
    entryAt: list.lineAt,
    want: list.want,
    storedRow: list.storedRow,
    patch: list.patch,
  };
}
