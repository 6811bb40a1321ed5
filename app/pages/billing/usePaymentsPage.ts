import { useEffect, useState } from 'react';
import { useAdminNavigation } from '../../data/providers/AdminNavigationProvider';
import { useBilling } from '../../data/providers/BillingProvider';
import { toDateKey } from '../../shell/dates';
import { followingList } from '../../data/oncePerList';
import { billsNewestFirst } from './billOrder';
import { paymentFigures, paymentFiguresAfter } from './paymentFigures';
import type { Bill } from './types';

const DAY_CHECK_MS = 60_000;

/** Today's local date key, moving on at midnight while the page stays open. */
function useTodayKey(): string {
  const [today, setToday] = useState(() => toDateKey(new Date()));
  useEffect(() => {
    const timer = window.setInterval(() => setToday(toDateKey(new Date())), DAY_CHECK_MS);
    return () => window.clearInterval(timer);
  }, []);
  return today;
}

// Worked out once per bills list and day, not at each opening of the page; a small change of
// the list is carried over when it comes.
const figuresOf = followingList(
  (bills: readonly Bill[], today: string) => paymentFigures(bills, today, billsNewestFirst(bills)),
  (figures, step, bills, today) => paymentFiguresAfter(figures, step, bills, today, billsNewestFirst(bills)),
);

/** The Payments page only reads: every figure is derived from the bills list. */
export function usePaymentsPage() {
  const { bills, billsLoaded } = useBilling();
  const { navigate } = useAdminNavigation();
  const today = useTodayKey();
  const figures = figuresOf(bills, today);
  // Until the bills are read the page neither sums part of them nor calls itself empty.
  return { pending: !billsLoaded, empty: billsLoaded && bills.length === 0, figures, openBilling: () => navigate('billing') };
}
