import { useMemo, type ReactNode } from 'react';
import { withIdOrNew } from '../ids';
import type { Bill, NewRow, PaymentStatus } from '../rows';
import { decodeBill } from '../rows/bills';
import { useTable, type Refused } from '../useTable';
import { stateContext, type OnDemand } from './context';

export const BILLS_POLL_MS = 20_000;
export const BILL_ID_PREFIX = 'bill';

export interface BillingValue {
  bills: Bill[];
  /**
   * The stored bill with its real number, or nothing when refused. `id`: the one of an
   * earlier try of the same bill, which is then answered as stored if it was.
   */
  addBill: (bill: NewRow<Bill>, id?: string) => Promise<Bill | undefined>;
  updateBillPaymentStatus: (id: string, status: PaymentStatus) => void;
  /** Answers once the store did; a refusal puts the row back and reaches `onRefused`. */
  deleteBill: (id: string, onRefused?: Refused) => Promise<void>;
}

const [BillingContext, useBilling, useBillingAsRead] = stateContext<BillingValue>('useBilling', 'BillingProvider');
// The list as read so far, for a caller that should not be the reason it is read.
export { useBilling, useBillingAsRead };

function paidFor(bill: Bill, status: PaymentStatus): number {
  if (status === 'paid') return bill.totalAmount;
  if (status === 'pending') return 0;
  return bill.amountPaid;
}

/** The bill with another payment status, and the amount paid that goes with it. */
export const withPaymentStatus = (bill: Bill, status: PaymentStatus): Bill => ({ ...bill, paymentStatus: status, amountPaid: paidFor(bill, status) });

export function BillingProvider({ children }: { children: ReactNode }) {
  const { items, create, update, remove, current, demand } = useTable<Bill>('bills', { onDemand: true, pollMs: BILLS_POLL_MS, decode: decodeBill });
  const value = useMemo<BillingValue & OnDemand>(
    () => ({
      demand,
      bills: items,
      addBill: (bill, id) => create(withIdOrNew<Bill>(BILL_ID_PREFIX, bill, current, id)),
      updateBillPaymentStatus: (id, status) => void update(id, (bill) => withPaymentStatus(bill, status)),
      deleteBill: (id, onRefused) => remove(id, onRefused),
    }),
    [items, create, update, remove, current, demand],
  );
  return <BillingContext.Provider value={value}>{children}</BillingContext.Provider>;
}
