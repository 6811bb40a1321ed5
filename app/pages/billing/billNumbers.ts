import type { Bill } from './types';

function runningNumber(billNumber: unknown, ofYear: RegExp): number {
  if (typeof billNumber !== 'string') return 0;
  const match = ofYear.exec(billNumber);
  return match ? Number(match[1]) : 0;
}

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
  let highest = 0;
  if (/^\d{4}$/.test(year)) {
    const ofYear = new RegExp(`-${year}-(\\d{1,9})$`);
    for (const bill of bills) highest = Math.max(highest, runningNumber(bill.billNumber, ofYear));
  }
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
