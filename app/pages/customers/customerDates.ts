// A date key names a calendar day; it is shown through UTC so that the day shown
// is the key's own day in every time zone.

const format = (options: Intl.DateTimeFormatOptions) => new Intl.DateTimeFormat('en-IN', { timeZone: 'UTC', ...options });

const DAY_MONTH_YEAR = format({ day: 'numeric', month: 'short', year: 'numeric' });
const MONTH_YEAR = format({ month: 'short', year: 'numeric' });

function fromKey(key: string): Date | undefined {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(key);
  if (!match) return undefined;
  const date = new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])));
  return Number.isNaN(date.getTime()) ? undefined : date;
}

/** "5 Mar 2025"; "—" when there is no day. */
export function dayMonthYear(key: string | undefined): string {
  const date = key === undefined ? undefined : fromKey(key);
  return date ? DAY_MONTH_YEAR.format(date) : '—';
}

/** "Mar 2025"; empty when the key names no day. */
export function shortMonthYear(key: string): string {
  const date = fromKey(key);
  return date ? MONTH_YEAR.format(date) : '';
}
