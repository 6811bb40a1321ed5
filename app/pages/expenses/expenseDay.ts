const DAY_FORMAT = new Intl.DateTimeFormat('en-IN', { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' });
const DATE_KEY = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * "5 Mar 2025" for 2025-03-05, in every time zone: the key is read as a UTC
 * day and written in UTC. Text that is no date key is shown as it is.
 */
export function formatExpenseDay(dateKey: string): string {
  const match = DATE_KEY.exec(dateKey);
  if (!match) return dateKey;
  const [year, month, date] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
  const day = new Date(0);
  day.setUTCFullYear(year, month, date);
  // 2025-02-30 would roll over into March: such a key names no day.
  const real = day.getUTCFullYear() === year && day.getUTCMonth() === month && day.getUTCDate() === date;
  return real ? DAY_FORMAT.format(day) : dateKey;
}
