import { useEffect, useRef } from 'react';
import { useAppointmentsAsRead } from '../data/providers/AppointmentsProvider';
import { useBillingAsRead } from '../data/providers/BillingProvider';
import { useCustomersAsRead } from '../data/providers/CustomersProvider';
import { previewBillNumber } from '../pages/billing/billNumbers';
import { billsNewestFirst } from '../pages/billing/billOrder';
import { paymentFiguresOf } from '../pages/billing/paymentFigures';
import { dayTallies, monthTallies } from '../pages/catalog/staffFigures';
import { customerRowsOf } from '../pages/customers/customerList';
import { whenIdle } from '../ui/whenIdle';
import { toDateKey } from './dates';

// One step per idle moment, so that no step holds the window longer than its own work.
function eachWhenIdle(steps: readonly (() => unknown)[]): () => void {
  let cancel = () => {};
  const runFrom = (next: number) => {
    cancel = whenIdle(() => {
      steps[next]?.();
      if (next + 1 < steps.length) runFrom(next + 1);
    });
  };
  runFrom(0);
  return () => cancel();
}

/**
 * Works out, while the window is idle once a page has had the salon's lists read, what the
 * Customers, Billing, Payments and Staff pages draw from them, so that the first opening of each
 * finds its rows ready. It never asks for the lists itself. Later changes are worked out when a
 * page is opened. Draws nothing.
 */
export function LongListsWarmUp() {
  const { customers, customersLoaded } = useCustomersAsRead();
  const { appointments, appointmentsLoaded } = useAppointmentsAsRead();
  const { bills, billsLoaded } = useBillingAsRead();
  const done = useRef(false);
  const ready = customersLoaded && appointmentsLoaded && billsLoaded;
  useEffect(() => {
    if (done.current || !ready) return undefined;
    return eachWhenIdle([
      () => billsNewestFirst(bills),
      // The open bill's number reads the highest number of each year from every bill.
      () => previewBillNumber(bills, '', '', toDateKey(new Date())),
      () => paymentFiguresOf(bills, toDateKey(new Date())),
      () => customerRowsOf(customers, appointments, bills),
      () => dayTallies(appointments, bills, toDateKey(new Date())),
      () => monthTallies(appointments, bills, toDateKey(new Date()).slice(0, 7)),
      () => {
        done.current = true;
      },
    ]);
  }, [ready, customers, appointments, bills]);
  return null;
}
