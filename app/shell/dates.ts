const pad = (n: number, width: number) => String(n).padStart(width, '0');

/** The local calendar day of `date` as YYYY-MM-DD. */
export function toDateKey(date: Date): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1, 2)}-${pad(date.getDate(), 2)}`;
}

/** Today's local calendar day as YYYY-MM-DD, the day the salon's clock shows. */
export function todayDateKey(): string {
  return toDateKey(new Date());
}
