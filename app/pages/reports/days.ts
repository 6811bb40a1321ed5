// Date keys (YYYY-MM-DD) name local calendar days; they compare as text in date order.
import { toDateKey } from '../../shell/dates';

/** The local midnight that begins the day a key names. */
export function localMidnight(key: string): Date {
  const [year = 1970, month = 1, day = 1] = key.split('-').map(Number);
  return new Date(year, month - 1, day);
}

/** The key of the local day `days` calendar days after (or before) `key`. */
export function addDays(key: string, days: number): string {
  const date = localMidnight(key);
  date.setDate(date.getDate() + days);
  return toDateKey(date);
}

/** The day of a bill or an expense: the first ten characters of its date, as stored. */
export function dayOf(date: unknown): string {
  return typeof date === 'string' ? date.slice(0, 10) : '';
}

/** Whether a key lies in first..last, both included; an empty key lies nowhere. */
export function inPeriod(key: string, first: string, last: string): boolean {
  return key !== '' && key >= first && key <= last;
}

/** The key of the day a chart point names: a date key or the ISO instant of a local midnight. */
export function pointDayKey(date: string): string {
  return /^\d{4}-\d{2}-\d{2}$/.test(date) ? date : toDateKey(new Date(date));
}
