import { useEffect, useState } from 'react';
import { toDateKey } from './dates';

const DAY_CHECK_MS = 60_000;

/** Today's local date key, moving on at midnight while the page stays open. */
export function useTodayKey(): string {
  const [today, setToday] = useState(() => toDateKey(new Date()));
  useEffect(() => {
    const timer = window.setInterval(() => setToday(toDateKey(new Date())), DAY_CHECK_MS);
    return () => window.clearInterval(timer);
  }, []);
  return today;
}
