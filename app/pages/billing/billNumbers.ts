import { followingList } from '../../data/oncePerList';
import type { Bill } from './types';

type Numbered = Pick<Bill, 'id' | 'billNumber'>;

const YEAR_AND_NUMBER = /-(\d{4})-(\d{1,9})$/;

// The year and running number of a bill's number, if it has them.
function yearAndNumber(bill: Pick<Bill, 'billNumber'>): [string, number] | undefined {
  if (typeof bill.billNumber !== 'string') return undefined;
  const match = YEAR_AND_NUMBER.exec(bill.billNumber);
  return match?.[1] ? [match[1], Number(match[2])] : undefined;
}

function withNumbers(highest: Map<string, number>, bills: Iterable<Numbered>): Map<string, number> {
  for (const bill of bills) {
    const found = yearAndNumber(bill);
    if (found && found[1] > (highest.get(found[0]) ?? 0)) highest.set(found[0], found[1]);
  }
  return highest;
}

// The highest running number of each year, read once per bills list. A change follows at
// once unless it takes away a year's highest, which only a new reading can replace.
const highestByYear = followingList(
  (bills: readonly Numbered[]) => withNumbers(new Map(), bills),
  (highest, step) => {
    const gone = [...step.removed, ...step.replaced.map(([old]) => old)].map(yearAndNumber);
    if (gone.some((found) => found && found[1] === highest.get(found[0]))) return undefined;
    return withNumbers(new Map(highest), [...step.appended, ...step.replaced.map(([, next]) => next)]);
  },
);

/** The year a bill's number takes: that of its day, or today's local year while the day is empty. */
export const billYearOf = (date: string, today: string) => (date === '' ? today : date).slice(0, 4);

/** Whether `year` is four digits: any other matches no stored number. */
export const isBillYear = (year: string) => /^\d{4}$/.test(year);

/** The highest running number of `year` among `bills`, 0 without one. */
export function highestOfYear(bills: readonly Numbered[], year: string): number {
  return isBillYear(year) ? (highestByYear(bills).get(year) ?? 0) : 0;
}

/** The number after `highest` in `year`, with the prefix as stored. */
export function nextBillNumber(prefix: string, year: string, highest: number): string {
  return `${prefix}-${year}-${String(highest + 1).padStart(5, '0')}`;
}

/**
 * The number shown while a bill is composed: the prefix as stored, the year of
 * the bill's day (today's local year while the day is empty) and one more than the
 * highest running number of that year. The local API gives the real one.
 */
export function previewBillNumber(
  bills: readonly Numbered[],
  date: string,
  prefix: string,
  today: string,
): string {
  const year = billYearOf(date, today);
  return nextBillNumber(prefix, year, highestOfYear(bills, year));
}

// Folder separators, what Windows refuses in a name, and control characters.
// eslint-disable-next-line no-control-regex
const UNSAFE_IN_FILE_NAMES = /[\\/:*?"<>|\u0000-\u001f\u007f]/g;

/**
 * A plain file name for a bill's PDF. The number carries the invoice prefix,
 * which may hold "/" or "..", and must never name another folder.
 */
export function billFileName(billNumber: string): string {
  const base = String(billNumber ?? '')
    .replace(UNSAFE_IN_FILE_NAMES, '-')
    .replace(/^[\s.]+|[\s.]+$/g, '');
  return `${base === '' ? 'bill' : base}.pdf`;
}
