import { oncePerList } from '../../data/oncePerList';
import type { Bill } from './types';

/** Later days first; bills of one day keep the order they were created in. */
export function newestFirst<T extends Pick<Bill, 'date'>>(bills: readonly T[]): T[] {
  // Array.prototype.sort is stable, so equal days keep the list's order.
  return [...bills].sort((a, b) => {
    const left = String(a.date ?? '');
    const right = String(b.date ?? '');
    return left < right ? 1 : left > right ? -1 : 0;
  });
}

/** The bills list later days first, sorted once per list. */
export const billsNewestFirst = oncePerList((bills: readonly Bill[]) => newestFirst(bills));

/** A bill's day: the first ten characters of its date. */
export function billDay(bill: Pick<Bill, 'date'>): string {
  return String(bill.date ?? '').slice(0, 10);
}
