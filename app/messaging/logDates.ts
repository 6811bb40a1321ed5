const LOG_DATE = new Intl.DateTimeFormat('en-IN', {
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
  hour12: true,
});

/** "5 Mar, 02:30 pm" in local time; a date that is not one shows nothing. */
export function logDateText(date: unknown): string {
  if (typeof date !== 'string') return '';
  const instant = new Date(date);
  return Number.isNaN(instant.getTime()) ? '' : LOG_DATE.format(instant);
}
