// A date key names a calendar day; it is shown through UTC so that the day
// shown is the key's day in every time zone.

const format = (options: Intl.DateTimeFormatOptions) =>
  new Intl.DateTimeFormat('en-IN', { timeZone: 'UTC', ...options });

const MONTH_YEAR = format({ month: 'long', year: 'numeric' });
const SHORT_WEEKDAY = format({ weekday: 'short' });
const WEEKDAY_DAY_MONTH = format({ weekday: 'long', day: 'numeric', month: 'long' });
const DAY_SHORT_MONTH = format({ day: 'numeric', month: 'short' });
const DAY_LONG_MONTH = format({ day: 'numeric', month: 'long' });

function fromKey(key: string): Date {
  const [year = 1970, month = 1, day = 1] = key.split('-').map(Number);
  return new Date(Date.UTC(year, month - 1, day));
}

/** "March 2025" */
export const monthYear = (key: string) => MONTH_YEAR.format(fromKey(key));
/** "Wed" */
export const shortWeekday = (key: string) => SHORT_WEEKDAY.format(fromKey(key));
/** The day of the month, 1 to 31. */
export const dayOfMonth = (key: string) => fromKey(key).getUTCDate();
/** "Wednesday, 5 March" */
export const weekdayDayMonth = (key: string) => WEEKDAY_DAY_MONTH.format(fromKey(key));
/** "5 Mar" */
export const dayShortMonth = (key: string) => DAY_SHORT_MONTH.format(fromKey(key));
/** "5 March" */
export const dayLongMonth = (key: string) => DAY_LONG_MONTH.format(fromKey(key));
