const pad = (n: number, width: number) => String(n).padStart(width, '0');

/** The local calendar day of `date` as YYYY-MM-DD. */
export function toDateKey(date: Date): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1, 2)}-${pad(date.getDate(), 2)}`;
}

/** Today's UTC calendar day as YYYY-MM-DD; only the default date of new bills and expenses. */
export function todayUtcDate(): string {
  return new Date().toISOString().slice(0, 10);
}
