import { oncePerList } from '../../data/oncePerList';
import type { Bill } from './types';

const YEAR_AND_NUMBER = /-(\d{4})-(\d{1,9})$/;

// The highest running number of each year, read once per bills list.
const highestByYear = oncePerList((bills: readonly Pick<Bill, 'billNumber'>[]) => {
  const highest = new Map<string, number>();
  for (const bill of bills) {
    if (typeof bill.billNumber !== 'string') continue;
    const match = YEAR_AND_NUMBER.exec(bill.billNumber);
    if (!match?.[1]) continue;
    const running = Number(match[2]);
    if (running > (highest.get(match[1]) ?? 0)) highest.set(match[1], running);
  }
  return highest;
});

/**
 * The number shown while a bill is composed: the prefix as stored, the year of
 * the bill's day (today's local year while the day is empty) and one more than the
 * highest running number of that year. The local API gives the real one.
 */
export function previewBillNumber(
  bills: readonly Pick<Bill, 'billNumber'>[],
  date: string,
  prefix: string,
  today: string,
): string {
  const year = (date === '' ? today : date).slice(0, 4);
  // A year that is not four digits matches no stored number.
  const highest = /^\d{4}$/.test(year) ? (highestByYear(bills).get(year) ?? 0) : 0;
  return `${prefix}-${year}-${String(highest + 1).padStart(5, '0')}`;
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
