import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { dataApi, type Row, type TableRead } from './dataApi';
import { laidOverStored } from './changedFields';
import { noteListChange } from './listChanges';
import { messageOf } from './errors';
import { readableWithoutSession } from '../auth/access';
import { followTables } from './followTables';
import { currentToken } from './session';
import { noteTableWritten } from './tableWrites';

export interface UseTableOptions<T> {
  /** Re-read period in milliseconds; absent or 0 means no polling. */
  pollMs?: number;
  /** Reads each arriving row; a row it answers null for is left out. */
  decode?: (value: unknown) => T | null;
  /**
   * For a table that is not polled: while no read has answered yet, a failed read is tried
   * again after this many milliseconds, so that a page does not wait for a focus change.
   */
  retryFirstReadMs?: number;
  /**
   * Read nothing until `demand` is first called: a long table that no screen shown since the
   * start has asked for costs nothing. Once asked for, it is kept current as any other.
   */
  onDemand?: boolean;
}

export type RowChange<T> = Partial<T> | ((row: T) => T);
export type ListChange<T> = T[] | ((current: T[]) => T[]);
export type Refused = (sentence: string) => void;

export interface TableState<T extends Row> {
  items: T[];
  setItems: (next: ListChange<T>) => void;
  loading: boolean;
  /** A read has answered rows at least once: figures drawn from `items` are whole. */
  loaded: boolean;
  error: string | null;
  /**
   * Answers the stored row, or nothing when the API refused it. Each write takes an
   * optional `onRefused`, called with the refusal's sentence after the change is undone.
   */
  create: (row: T, onRefused?: Refused) => Promise<T | undefined>;
  update: (id: string, change: RowChange<T>, onRefused?: Refused) => Promise<void>;
  remove: (id: string, onRefused?: Refused) => Promise<void>;
  refetch: () => Promise<void>;
  /** The list as it is at this moment, including changes not yet rendered. */
  current: () => T[];
  /** Starts reading a table made `onDemand`; nothing for any other. */
  demand: () => void;
}

interface Tracking {
  alive: boolean;
  seq: number;
  lastWriteSeq: number;
  reads: number;
  writes: number;
  rereadWhenIdle: boolean;
  /** A read has answered rows once. */
  answered: boolean;
  /** The timer of the next try of a first read that failed. */
  retry: number | undefined;
}

function isRow(value: unknown): value is Row {
  return typeof value === 'object' && value !== null && typeof (value as Row).id === 'string';
}

/**
 * The table as last read: its tag, the stored rows in answer order with what each decoded
 * to, and the decoded list handed to the screens. Never changed once made, so that a list
 * handed out stays as it was.
 */
interface Held<T> {
  tag: string | null;
  stored: readonly Row[];
  decoded: readonly (T | null)[];
  rows: T[];
}

function heldOf<T>(tag: string | null, answer: readonly unknown[], decode: (value: unknown) => T | null): Held<T> {
  const stored = answer.filter(isRow);
  const decoded = stored.map(decode);
  return { tag, stored, decoded, rows: decoded.filter((row): row is T => row !== null) };
}

/**
 * The rows changed since `held` laid over it: removed ids dropped, changed rows still held
 * replaced in place, the others appended in answer order. Only the changed rows are decoded.
 */
function mergedInto<T>(
  held: Held<T>,
  tag: string | null,
  changed: readonly unknown[],
  removed: readonly string[],
  decode: (value: unknown) => T | null,
): Held<T> {
  if (changed.length === 0 && removed.length === 0) return { ...held, tag };
  const gone = new Set(removed);
  const fresh = new Map<string, Row>();
  for (const row of changed) if (isRow(row)) fresh.set(row.id, row);
  const stored: Row[] = [];
  const decoded: (T | null)[] = [];
  const rows: T[] = [];
  const put = (row: Row, value: T | null) => {
    stored.push(row);
    decoded.push(value);
    if (value !== null) rows.push(value);
  };
  held.stored.forEach((row, i) => {
    if (gone.has(row.id)) return;
    const next = fresh.get(row.id);
    if (next === undefined) {
      put(row, held.decoded[i] ?? null);
    } else {
      fresh.delete(row.id);
      put(next, decode(next));
    }
  });
  for (const row of fresh.values()) put(row, decode(row));
  return { tag, stored, decoded, rows };
}

export function useTable<T extends Row>(table: string, options: UseTableOptions<T> = {}): TableState<T> {
  const pollMs = options.pollMs ?? 0;
  const retryFirstReadMs = options.retryFirstReadMs ?? 0;
  // Kept from the first render: a decoder is a module constant of its table.
  const [decode] = useState(() => options.decode ?? ((value: unknown) => (isRow(value) ? (value as T) : null)));
  const [items, setItemsState] = useState<T[]>([]);
  const [loading, setLoading] = useState(true);
  const [loaded, setLoaded] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [demanded, setDemanded] = useState(() => options.onDemand !== true);
  const demand = useCallback(() => setDemanded(true), []);
  // The list of this moment: operations that run back to back build on each other.
  const itemsRef = useRef<T[]>([]);
  // The table as last read, so that a re-read asks only for what changed since, an unchanged
  // table is neither decoded nor handed to the screens again, and a change costs its rows.
  const lastRead = useRef<Held<T> | null>(null);
  // The rows as the store holds them, before decoding: an update changes only what it changed.
  const storedRows = useRef(new Map<string, object>());
  const tracking = useRef<Tracking>({
    alive: true,
    seq: 0,
    lastWriteSeq: 0,
    reads: 0,
    writes: 0,
    rereadWhenIdle: false,
    answered: false,
    retry: undefined,
  });

  const setItems = useCallback((next: ListChange<T>) => {
    const before = itemsRef.current;
    itemsRef.current = typeof next === 'function' ? next(before) : next;
    // Figures of the list follow the change now, not when a page next asks for them.
    noteListChange(before, itemsRef.current);
    setItemsState(itemsRef.current);
  }, []);

  // Reads take no lock in the store, so a list read while one of our writes was
  // under way, or overtaken by a newer request, may show a state older than the
  // list in memory. Such an answer is dropped and the table read again once
  // every write has answered.
  const refetch = useCallback(
    async function read(): Promise<void> {
      const t = tracking.current;
      const mine = ++t.seq;
      const overlapsWrite = t.writes > 0;
      t.reads += 1;
      // What this read asks from: a newer read or a write makes its answer one to drop.
      const held = lastRead.current;
      let answer: TableRead | undefined;
      let failure: string | undefined;
      try {
        answer = await dataApi.read(table, held?.tag ?? undefined);
      } catch (caught) {
        failure = messageOf(caught);
      }
      t.reads -= 1;
      if (!t.alive) return;
      if (mine === t.seq && !overlapsWrite) {
        if (answer) {
          const next =
            answer.kind === 'whole'
              ? heldOf(answer.tag, answer.rows, decode)
              : answer.kind === 'changes' && held
                ? mergedInto(held, answer.tag, answer.changed, answer.removed, decode)
                : held;
          if (next) {
            lastRead.current = next;
            if (answer.kind === 'changes') {
              for (const id of answer.removed) storedRows.current.delete(id);
              for (const row of answer.changed) if (isRow(row)) storedRows.current.set(row.id, row);
            } else if (next.rows !== itemsRef.current) {
              const byId = new Map<string, object>();
              for (const row of next.stored) byId.set(row.id, row);
              storedRows.current = byId;
            }
            setItems(next.rows);
          }
          t.answered = true;
          setLoaded(true);
          setError(null);
        } else {
          setError(failure ?? null);
          if (!t.answered && retryFirstReadMs > 0 && t.retry === undefined) {
            t.retry = window.setTimeout(() => {
              t.retry = undefined;
              if (t.alive && !t.answered) void read();
            }, retryFirstReadMs);
          }
        }
      } else if ((overlapsWrite || t.lastWriteSeq > mine) && t.reads === 0) {
        t.rereadWhenIdle = true;
      }
      setLoading(false);
      if (t.rereadWhenIdle && t.reads === 0 && t.writes === 0) {
        t.rereadWhenIdle = false;
        void read();
      }
    },
    [table, setItems, decode, retryFirstReadMs],
  );

  const write = useCallback(
    async (send: () => Promise<unknown>, undo: (message: string) => void, onRefused?: Refused): Promise<boolean> => {
      const t = tracking.current;
      t.lastWriteSeq = ++t.seq;
      t.writes += 1;
      let stored = true;
      try {
        await send();
      } catch (caught) {
        stored = false;
        if (t.alive) {
          const message = messageOf(caught);
          undo(message);
          onRefused?.(message);
        }
      }
      t.writes -= 1;
      if (stored) noteTableWritten(table);
      if (t.alive && t.rereadWhenIdle && t.reads === 0 && t.writes === 0) {
        t.rereadWhenIdle = false;
        void refetch();
      }
      return stored;
    },
    [table, refetch],
  );

  const create = useCallback(
    async (row: T, onRefused?: Refused): Promise<T | undefined> => {
      // A retry of a row whose first answer was lost may find it read back already.
      const readBack = itemsRef.current.some((r) => r.id === row.id);
      if (!readBack) setItems((list) => [...list, row]);
      let saved: T = row;
      const stored = await write(
        async () => {
          const answer = await dataApi.create<T>(table, row);
          saved = decode(answer.row) ?? row;
          storedRows.current.set(row.id, isRow(answer.row) ? answer.row : row);
          setItems((list) => list.map((r) => (r.id === row.id ? saved : r)));
        },
        (message) => {
          if (!readBack) setItems((list) => list.filter((r) => r.id !== row.id));
          setError(message);
        },
        onRefused,
      );
      return stored ? saved : undefined;
    },
    [table, setItems, write, decode],
  );

  const update = useCallback(
    async (id: string, change: RowChange<T>, onRefused?: Refused): Promise<void> => {
      const old = itemsRef.current.find((r) => r.id === id);
      if (!old) return;
      const next = typeof change === 'function' ? change(old) : { ...old, ...change };
      const storedBefore = storedRows.current.get(id);
      const body = laidOverStored(storedBefore ?? old, old, next);
      storedRows.current.set(id, body);
      setItems((list) => list.map((r) => (r.id === id ? next : r)));
      await write(
        () => dataApi.update<T>(table, body),
        (message) => {
          // Only where the row is still this update's: a later change stays.
          setItems((list) => list.map((r) => (r === next ? old : r)));
          if (storedRows.current.get(id) === body && storedBefore) storedRows.current.set(id, storedBefore);
          setError(message);
        },
        onRefused,
      );
    },
    [table, setItems, write],
  );

  const remove = useCallback(
    async (id: string, onRefused?: Refused): Promise<void> => {
      const old = itemsRef.current.find((r) => r.id === id);
      setItems((list) => list.filter((r) => r.id !== id));
      await write(
        () => dataApi.remove(table, id),
        (message) => {
          // A read may have brought the row back already; never show it twice.
          if (old) setItems((list) => (list.some((r) => r.id === id) ? list : [...list, old]));
          setError(message);
        },
        onRefused,
      );
    },
    [table, setItems, write],
  );

  const current = useCallback(() => itemsRef.current, []);

  useEffect(() => {
    const t = tracking.current;
    t.alive = true;
    return () => {
      t.alive = false;
      window.clearTimeout(t.retry);
      t.retry = undefined;
    };
  }, []);

  useEffect(() => {
    if (!demanded) return undefined;
    void refetch();
    return followTables(new Set([table]), () => void refetch(), {
      pollMs,
      // While nobody is signed in, a table that refuses anonymous reads would only answer 401.
      mayPoll: () => currentToken() !== null || readableWithoutSession(table),
      followWrites: false,
    });
  }, [table, pollMs, refetch, demanded]);

  return useMemo(
    () => ({ items, setItems, loading, loaded, error, create, update, remove, refetch, current, demand }),
    [items, setItems, loading, loaded, error, create, update, remove, refetch, current, demand],
  );
}
