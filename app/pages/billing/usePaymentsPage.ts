import { useMemo } from 'react';
import { useAdminNavigation } from '../../data/providers/AdminNavigationProvider';
import { BILLS_POLL_MS } from '../../data/providers/BillingProvider';
import { useFigures } from '../../data/useFigures';
import { useTodayKey } from '../../shell/useTodayKey';
import { decodePaymentsAnswer, paymentsFiguresPath } from './billsAnswers';
import { NO_PAYMENTS, withModeColors, type PaymentsSummaryFigures } from './paymentFigures';
import { useBillsWindow } from './useBillsWindow';

const TABLES = ['bills'];

/** The Payments page only reads: the core sums the bills, and the list is read a window at a time. */
export function usePaymentsPage() {
  const { navigate } = useAdminNavigation();
  const today = useTodayKey();
  const { answer } = useFigures(paymentsFiguresPath(today), decodePaymentsAnswer, { tables: TABLES, pollMs: BILLS_POLL_MS });
  const list = useBillsWindow();
  const current = answer?.today === today ? answer : null;
  const figures = useMemo<PaymentsSummaryFigures>(
    () => (current === null ? NO_PAYMENTS : { ...current, split: withModeColors(current.split) }),
    [current],
  );
  // Until the figures are answered the page neither shows a sum nor calls itself empty.
  return { pending: current === null, empty: current?.bills === 0, figures, bills: list.rows, openBilling: () => navigate('billing') };
}
