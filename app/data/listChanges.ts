import type { Row } from './dataApi';

/**
 * How a table's list became the next one: the rows dropped, the rows replaced in place
 * (before, after) and the rows appended at the end, in this order.
 */
export interface ListStep<T> {
  removed: readonly T[];
  replaced: readonly (readonly [T, T])[];
  appended: readonly T[];
}

// Past this many rows a step costs about what working the figure out again costs.
const MOST_ROWS = 256;

/**
 * The step from `before` to `after`, or nothing when it is no small step of that kind. Two
 * lists of a table share every unchanged row, so this costs one look at each place.
 */
export function stepBetween<T extends Row>(before: readonly T[], after: readonly T[]): ListStep<T> | undefined {
  let start = 0;
  while (start < before.length && start < after.length && before[start] === after[start]) start += 1;
  let end = 0;
  while (
    end < before.length - start &&
    end < after.length - start &&
    before[before.length - 1 - end] === after[after.length - 1 - end]
  ) {
    end += 1;
  }
  if (before.length + after.length - 2 * (start + end) > MOST_ROWS) return undefined;
  const gone = before.slice(start, before.length - end);
  const come = after.slice(start, after.length - end);
  if (gone.length === come.length && gone.every((row, i) => row.id === come[i]?.id)) {
    const replaced = gone.map((row, i) => [row, come[i] as T] as const).filter(([old, next]) => old !== next);
    return { removed: [], replaced, appended: [] };
  }
  // Whatever follows the rows kept in place may be dropped and appended again; a row
  // brought in before kept ones is no step of this kind.
  if (end === 0 || come.length === 0) return { removed: gone, replaced: [], appended: come };
  return undefined;
}

interface Change {
  before: readonly Row[];
  step?: ListStep<Row> | null;
}

// Each list to the one it came from: one step back only, so that no chain of old lists is kept.
const changes = new WeakMap<object, Change>();
const listeners = new Set<(before: readonly Row[], after: readonly Row[]) => void>();

/** Says that a table's list `after` came from `before`; figures known for `before` follow it now. */
export function noteListChange(before: readonly Row[], after: readonly Row[]): void {
  if (before === after) return;
  changes.delete(before);
  changes.set(after, { before });
  for (const listener of listeners) listener(before, after);
}

/** The list `after` came from and the step between them, when it is a small step. */
export function changeOf<T extends Row>(after: readonly T[]): { before: readonly T[]; step: ListStep<T> } | undefined {
  const change = changes.get(after);
  if (!change) return undefined;
  if (change.step === undefined) change.step = stepBetween(change.before, after) ?? null;
  return change.step === null ? undefined : { before: change.before as readonly T[], step: change.step as ListStep<T> };
}

/** Called at every noted change; answers the function that stops it. */
export function onListChange(listener: (before: readonly Row[], after: readonly Row[]) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/**
 * A list sorted stably by `compare`, carried over a step of the list it sorts: appended
 * rows go after every row they tie with, as they come last in the list; a replaced row
 * keeps its place when it sorts as the row it replaced, and otherwise nothing is answered.
 */
export function sortedAfterStep<T>(sorted: readonly T[], step: ListStep<T>, compare: (a: T, b: T) => number): T[] | undefined {
  if (step.replaced.some(([old, next]) => compare(old, next) !== 0)) return undefined;
  const gone = new Set(step.removed);
  const swap = new Map(step.replaced);
  const out = gone.size === 0 && swap.size === 0 ? sorted.slice() : sorted.filter((row) => !gone.has(row)).map((row) => swap.get(row) ?? row);
  for (const row of step.appended) {
    let low = 0;
    let high = out.length;
    while (low < high) {
      const mid = (low + high) >>> 1;
      if (compare(out[mid] as T, row) <= 0) low = mid + 1;
      else high = mid;
    }
    out.splice(low, 0, row);
  }
  return out;
}
