import { useCallback, useEffect, useRef, useState } from 'react';
import { decodeAppointment, type Appointment } from '../../data/rows';
import { useLatest } from '../../ui/useLatest';
import { followTables } from '../../data/followTables';
import { readAnswer } from '../../data/useFigures';
import { dayHead, type ConfirmationEntry } from './confirmationDays';
import { bookingsWindowPath, decodeBookingsAnswer, FIGURES_POLL_MS, type BookingsAnswer } from './figuresAnswers';

/** Lines asked for at a time: a few screens of rows. */
export const WINDOW_BLOCK = 100;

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

interface Held {
  today: string;
  entries: number;
  bookings: number;
  blocks: ReadonlyMap<number, ConfirmationEntry[]>;
}

function entriesOf(answer: BookingsAnswer, stored: Map<string, object>): ConfirmationEntry[] {
  const out: ConfirmationEntry[] = [];
  for (const item of answer.window) {
    if ('head' in item) {
      out.push({ kind: 'day', head: dayHead(item.head, answer.today) });
      continue;
    }
    const row = decodeAppointment(item.row);
    if (row === null) continue;
    stored.set(row.id, item.row as object);
    out.push({ kind: 'booking', row, index: item.index });
  }
  return out;
}

/**
 * The Dashboard's confirmation list in the core's order, read a block of lines at a time as they
 * come near the view, and read again (every block held) whenever the appointments may have
 * changed: on focus, on a change of visibility, on a data-change event or a stored write, and
 * every twenty seconds.
 */
export function useBookingsWindow(today: string): BookingsWindow {
  const [held, setHeld] = useState<Held | null>(null);
  const heldRef = useLatest(held);
  const stored = useRef(new Map<string, object>());
  // Per block, the newest read asked for: an older answer is dropped.
  const reads = useRef(new Map<number, number>());
  const seq = useRef(0);
  const alive = useRef(true);
  // The blocks of the lines last in or near the view.
  const inView = useRef({ first: 0, last: 0 });

  const read = useCallback(
    async (block: number) => {
      const mine = ++seq.current;
      reads.current.set(block, mine);
      const answer = await readAnswer(bookingsWindowPath(today, block * WINDOW_BLOCK, WINDOW_BLOCK), decodeBookingsAnswer);
      if (!alive.current || reads.current.get(block) !== mine) return;
      reads.current.delete(block);
      if (answer === null || answer.today !== today) return;
      const lines = entriesOf(answer, stored.current);
      const { entries, bookings } = answer;
      setHeld((before) => {
        const blocks = new Map(before?.today === today ? before.blocks : []);
        blocks.set(block, lines);
        // A list that became shorter drops the blocks past its end.
        for (const key of blocks.keys()) if (key * WINDOW_BLOCK >= Math.max(entries, 1)) blocks.delete(key);
        return { today, entries, bookings, blocks };
      });
    },
    [today],
  );

  const want = useCallback(
    (first: number, last: number) => {
      inView.current = { first: Math.floor(first / WINDOW_BLOCK), last: Math.floor(last / WINDOW_BLOCK) };
      const current = heldRef.current;
      const blocks = current?.today === today ? current.blocks : undefined;
      for (let block = Math.floor(first / WINDOW_BLOCK); block <= Math.floor(last / WINDOW_BLOCK); block += 1) {
        if (!blocks?.has(block) && !reads.current.has(block)) void read(block);
      }
    },
    [today, read, heldRef],
  );

  useEffect(() => {
    alive.current = true;
    reads.current.clear();
    void read(0);
    // Only the blocks in and next to the view are read again; the others are let go and read
    // when they come near the view, so a list scrolled end to end does not make every re-read
    // ask for all of it.
    const reread = () => {
      const { first, last } = inView.current;
      const near = (block: number) => block >= first - 1 && block <= last + 1;
      setHeld((before) => {
        if (!before) return before;
        const blocks = new Map([...before.blocks].filter(([block]) => near(block)));
        return blocks.size === before.blocks.size ? before : { ...before, blocks };
      });
      const current = heldRef.current;
      const held = current?.today === today ? [...current.blocks.keys()].filter(near) : [];
      for (const block of held.length > 0 ? held : [first]) void read(block);
    };
    const stop = followTables(new Set(['appointments']), reread, { pollMs: FIGURES_POLL_MS });
    return () => {
      alive.current = false;
      stop();
    };
  }, [today, read, heldRef]);

  const current = held?.today === today ? held : null;

  const entryAt = useCallback(
    (index: number) => current?.blocks.get(Math.floor(index / WINDOW_BLOCK))?.[index % WINDOW_BLOCK],
    [current],
  );

  const patch = useCallback((next: Appointment) => {
    let previous: Appointment | undefined;
    const swap = (from: (row: Appointment) => boolean, to: (row: Appointment) => Appointment) =>
      setHeld((before) => {
        if (!before) return before;
        const blocks = new Map(before.blocks);
        for (const [key, lines] of blocks) {
          if (!lines.some((line) => line.kind === 'booking' && from(line.row))) continue;
          blocks.set(
            key,
            lines.map((line) => (line.kind === 'booking' && from(line.row) ? { ...line, row: to(line.row) } : line)),
          );
        }
        return { ...before, blocks };
      });
    swap(
      (row) => row.id === next.id,
      (row) => {
        previous = row;
        return next;
      },
    );
    // Only where the row is still this change's: a later change or read stays.
    return () => {
      if (previous) swap((row) => row === next, () => previous as Appointment);
    };
  }, []);

  const storedRow = useCallback((id: string) => stored.current.get(id), []);

  return { entries: current?.entries ?? 0, bookings: current?.bookings ?? null, entryAt, want, storedRow, patch };
}
