import { useCallback, useEffect, useRef, useState } from 'react';
import { useLatest } from '../ui/useLatest';
import { followTables } from './followTables';

/** Lines asked for at a time: a few screens of rows. */
export const WINDOW_BLOCK = 100;

/** One answered part of a list the core orders. */
export interface WindowPart<Line, Extra> {
  /** Lines of the whole list. */
  total: number;
  /** What else the answer tells of the whole list. */
  extra: Extra;
  lines: Line[];
  /** Each listed row as the store holds it, by id, for a write that changes only what it changes. */
  stored: ReadonlyArray<readonly [string, object]>;
}

export interface ListWindowSource<Line, Row, Extra> {
  /** The lines from `from` on, at most `count`, of the list for `key`; null when not answered. */
  read: (key: string, from: number, count: number) => Promise<WindowPart<Line, Extra> | null>;
  /** The row a line shows, if it shows one. */
  rowOf: (line: Line) => Row | undefined;
  withRow: (line: Line, row: Row) => Line;
}

export interface ListWindowOptions {
  /** What the list is for (the day a list is headed by): another key is another list. */
  key: string;
  /** The tables the list is drawn from: a change of any reads it again. */
  tables: readonly string[];
  pollMs: number;
  /**
   * While the first part of another key's list is read, the list of the key before stays shown,
   * so that a search typed a letter at a time does not blank the list at each letter.
   */
  keepWhileReading?: boolean;
}

export interface ListWindow<Line, Row, Extra> {
  /** Lines of the whole list, 0 until the first answer. */
  total: number;
  /** The answer's word on the whole list; null until the first answer. */
  extra: Extra | null;
  /** The line at `index`, or nothing while its part of the list is being read. */
  lineAt: (index: number) => Line | undefined;
  /** Has the lines first..last read, where they are not held yet. */
  want: (first: number, last: number) => void;
  /** The row as the store holds it. */
  storedRow: (id: string) => object | undefined;
  /** Shows `next` in place of the row of its id at once; answers how to put the row back. */
  patch: (next: Row) => () => void;
}

interface Held<Line, Extra> {
  key: string;
  total: number;
  extra: Extra;
  blocks: ReadonlyMap<number, Line[]>;
}

/**
 * A long list in the core's order, read a block of lines at a time as they come near the view,
 * and read again whenever its tables may have changed: on focus, on a change of visibility, on a
 * data-change event or a stored write, and every `pollMs`. `source` is kept from the first render.
 */
export function useListWindow<Line, Row extends { id: string }, Extra>(
  source: ListWindowSource<Line, Row, Extra>,
  { key, tables, pollMs, keepWhileReading = false }: ListWindowOptions,
): ListWindow<Line, Row, Extra> {
  const [held, setHeld] = useState<Held<Line, Extra> | null>(null);
  const heldRef = useLatest(held);
  const { read: readPart, rowOf, withRow } = useRef(source).current;
  const stored = useRef(new Map<string, object>());
  // Per block, the newest read asked for: an older answer is dropped.
  const reads = useRef(new Map<number, number>());
  // Blocks to read again once their read in flight has answered: a burst of writes (a clear of
  // the whole list) asks for each block once more, not once per write.
  const again = useRef(new Set<number>());
  const seq = useRef(0);
  const alive = useRef(true);
  // The blocks of the lines last in or near the view.
  const inView = useRef({ first: 0, last: 0 });
  const tablesKey = tables.join('\n');

  const read = useCallback(
    (start: number) => {
      const readBlock = async (block: number): Promise<void> => {
        const mine = ++seq.current;
        reads.current.set(block, mine);
        const part = await readPart(key, block * WINDOW_BLOCK, WINDOW_BLOCK);
        if (!alive.current || reads.current.get(block) !== mine) return;
        reads.current.delete(block);
        if (again.current.delete(block)) void readBlock(block);
        if (part === null) return;
        for (const [id, row] of part.stored) stored.current.set(id, row);
        const { total, extra, lines } = part;
        setHeld((before) => {
          const blocks = new Map(before?.key === key ? before.blocks : []);
          blocks.set(block, lines);
          // A list that became shorter drops the blocks past its end.
          for (const at of blocks.keys()) if (at * WINDOW_BLOCK >= Math.max(total, 1)) blocks.delete(at);
          return { key, total, extra, blocks };
        });
      };
      return readBlock(start);
    },
    [key, readPart],
  );

  const want = useCallback(
    (first: number, last: number) => {
      inView.current = { first: Math.floor(first / WINDOW_BLOCK), last: Math.floor(last / WINDOW_BLOCK) };
      const current = heldRef.current;
      const blocks = current?.key === key ? current.blocks : undefined;
      for (let block = Math.floor(first / WINDOW_BLOCK); block <= Math.floor(last / WINDOW_BLOCK); block += 1) {
        if (!blocks?.has(block) && !reads.current.has(block)) void read(block);
      }
    },
    [key, read, heldRef],
  );

  useEffect(() => {
    alive.current = true;
    reads.current.clear();
    again.current.clear();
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
      const kept = current?.key === key ? [...current.blocks.keys()].filter(near) : [];
      for (const block of kept.length > 0 ? kept : [first]) {
        if (reads.current.has(block)) again.current.add(block);
        else void read(block);
      }
    };
    const stop = followTables(new Set(tablesKey.split('\n')), reread, { pollMs });
    return () => {
      alive.current = false;
      stop();
    };
  }, [key, read, heldRef, tablesKey, pollMs]);

  const current = held?.key === key || keepWhileReading ? held : null;

  const lineAt = useCallback(
    (index: number) => current?.blocks.get(Math.floor(index / WINDOW_BLOCK))?.[index % WINDOW_BLOCK],
    [current],
  );

  const patch = useCallback(
    (next: Row) => {
      let previous: Row | undefined;
      const swap = (from: (row: Row) => boolean, to: (row: Row) => Row) =>
        setHeld((before) => {
          if (!before) return before;
          const shows = (line: Line) => {
            const row = rowOf(line);
            return row !== undefined && from(row);
          };
          const blocks = new Map(before.blocks);
          for (const [at, lines] of blocks) {
            if (!lines.some(shows)) continue;
            blocks.set(
              at,
              lines.map((line) => (shows(line) ? withRow(line, to(rowOf(line) as Row)) : line)),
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
        if (previous) swap((row) => row === next, () => previous as Row);
      };
    },
    [rowOf, withRow],
  );

  const storedRow = useCallback((id: string) => stored.current.get(id), []);

  return { total: current?.total ?? 0, extra: current?.extra ?? null, lineAt, want, storedRow, patch };
}
