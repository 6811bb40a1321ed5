import { useEffect, useRef } from 'react';
import { useAppointments } from '../data/providers/AppointmentsProvider';
import { useBilling } from '../data/providers/BillingProvider';
import { useCustomers } from '../data/providers/CustomersProvider';
import { previewBillNumber } from '../pages/billing/billNumbers';
import { billsNewestFirst } from '../pages/billing/billOrder';
import { paymentFiguresOf } from '../pages/billing/paymentFigures';
import { customerRowsOf } from '../pages/customers/customerList';
import { toDateKey } from './dates';

// One step per idle moment, so that no step holds the window longer than its own work.
function eachWhenIdle(steps: readonly (() => unknown)[]): () => void {
  let next = 0;
  let handle = 0;
  const idle = typeof window.requestIdleCallback === 'function';
  const schedule = () => {
    handle = idle ? window.requestIdleCallback(run) : window.setTimeout(run, 200);
  };
  const run = () => {
    steps[next]?.();
    next += 1;
    if (next < steps.length) schedule();
  };
  schedule();
  return () => (idle ? window.cancelIdleCallback(handle) : window.clearTimeout(handle));
}

/**
 * Works out, while the window is idle after the salon's lists are first read, what the
 * Customers, Billing and Payments pages draw from them, so that the first opening of each
 * finds its rows ready. Later changes are worked out when a page is opened. Draws nothing.
 */
export function LongListsWarmUp() {
  const { customers, customersLoaded } = useCustomers();
  const { appointments, appointmentsLoaded } = useAppointments();
  const { bills, billsLoaded } = useBilling();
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
      () => {
        done.current = true;
      },
    ]);
  }, [ready, customers, appointments, bills]);
  return null;
}
