import type { Bill } from './types';

const dateOf = (bill: Pick<Bill, 'date'> | undefined) => String(bill?.date ?? '');

function laterFirst(a: Pick<Bill, 'date'>, b: Pick<Bill, 'date'>): number {
  const left = dateOf(a);
  const right = dateOf(b);
  return left < right ? 1 : left > right ? -1 : 0;
}

/** Later days first; bills of one day keep the order they were created in. */
export function newestFirst<T extends Pick<Bill, 'date'>>(bills: readonly T[]): T[] {
  // Bills are listed as they were made, mostly in day order: then the list read from its
  // end a day at a time, each day's bills in their own order, is the answer without a sort.
  let ordered = true;
  for (let i = 1; ordered && i < bills.length; i += 1) ordered = dateOf(bills[i - 1]) <= dateOf(bills[i]);
  if (ordered) {
    const list = bills.slice();
    let at = 0;
    for (let end = bills.length; end > 0; ) {
      const day = dateOf(bills[end - 1]);
      let start = end - 1;
      while (start > 0 && dateOf(bills[start - 1]) === day) start -= 1;
      for (let i = start; i < end; i += 1) list[at++] = bills[i] as T;
      end = start;
    }
    return list;
  }
  // Array.prototype.sort is stable, so equal days keep the list's order.
  return [...bills].sort(laterFirst);
}

/** A bill's day: the first ten characters of its date. */
export function billDay(bill: Pick<Bill, 'date'>): string {
  return String(bill.date ?? '').slice(0, 10);
}
