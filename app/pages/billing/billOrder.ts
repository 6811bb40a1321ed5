import { sortedAfterStep } from '../../data/listChanges';
import { followingList } from '../../data/oncePerList';
import type { Bill } from './types';

function laterFirst(a: Pick<Bill, 'date'>, b: Pick<Bill, 'date'>): number {
  const left = String(a.date ?? '');
  const right = String(b.date ?? '');
  return left < right ? 1 : left > right ? -1 : 0;
}

/** Later days first; bills of one day keep the order they were created in. */
export function newestFirst<T extends Pick<Bill, 'date'>>(bills: readonly T[]): T[] {
  // Array.prototype.sort is stable, so equal days keep the list's order.
  return [...bills].sort(laterFirst);
}

/** The bills list later days first, sorted once per list and carried over a small change. */
export const billsNewestFirst = followingList(
  (bills: readonly Bill[]) => newestFirst(bills),
  (sorted, step) => sortedAfterStep(sorted, step, laterFirst),
);

/** A bill's day: the first ten characters of its date. */
export function billDay(bill: Pick<Bill, 'date'>): string {
  return String(bill.date ?? '').slice(0, 10);
}
