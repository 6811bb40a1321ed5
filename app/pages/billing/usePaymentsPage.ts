import { useAdminNavigation } from '../../data/providers/AdminNavigationProvider';
import { useBilling } from '../../data/providers/BillingProvider';
import { useTodayKey } from '../../shell/useTodayKey';
import { paymentFiguresOf } from './paymentFigures';

/** The Payments page only reads: every figure is derived from the bills list. */
export function usePaymentsPage() {
  const { bills, billsLoaded } = useBilling();
  const { navigate } = useAdminNavigation();
  const today = useTodayKey();
  const figures = paymentFiguresOf(bills, today);
  // Until the bills are read the page neither sums part of them nor calls itself empty.
  return { pending: !billsLoaded, empty: billsLoaded && bills.length === 0, figures, openBilling: () => navigate('billing') };
}
