import { useEffect, useState } from 'react';
import { useAdminNavigation } from '../../data/providers/AdminNavigationProvider';
import { useBilling } from '../../data/providers/BillingProvider';
import { toDateKey } from '../../shell/dates';
import { paymentFiguresOf } from './paymentFigures';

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

/** The Payments page only reads: every figure is derived from the bills list. */
export function usePaymentsPage() {
  const { bills, billsLoaded } = useBilling();
  const { navigate } = useAdminNavigation();
  const today = useTodayKey();
  const figures = paymentFiguresOf(bills, today);
  // Until the bills are read the page neither sums part of them nor calls itself empty.
  return { pending: !billsLoaded, empty: billsLoaded && bills.length === 0, figures, openBilling: () => navigate('billing') };
}
