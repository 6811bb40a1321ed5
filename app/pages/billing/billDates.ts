// A bill's day is a date key; it is shown as that calendar day in every time zone,
// so it is read as a UTC day and never through the local clock.

function keyParts(dateKey: string): [number, number, number] | undefined {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(dateKey ?? ''));
  if (!match) return undefined;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (month < 1 || month > 12 || day < 1 || day > 31) return undefined;
  return [year, month, day];
}

/** 2025-03-07 as 7/3/2025 (the en-IN numeric day); other text comes back as it is. */
export function numericDay(dateKey: string): string {
  const parts = keyParts(dateKey);
  if (!parts) return String(dateKey ?? '');
  const [year, month, day] = parts;
  return `${day}/${month}/${year}`;
}

const SHORT_DAY = new Intl.DateTimeFormat('en-IN', {
  day: 'numeric',
  month: 'short',
  year: 'numeric',
  timeZone: 'UTC',
});

/** 2025-06-30 as 30 Jun 2025, as en-IN writes it; other text comes back as it is. */
export function shortDay(dateKey: string): string {
  const parts = keyParts(dateKey);
  if (!parts) return String(dateKey ?? '');
  const [year, month, day] = parts;
  return SHORT_DAY.format(Date.UTC(year, month - 1, day));
}
