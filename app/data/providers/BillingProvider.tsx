import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { Bill, NewRow, PaymentStatus } from '../rows';
import { decodeBill } from '../rows/bills';
import { useTable, type Refused } from '../useTable';
import { stateContext } from './context';

export const BILLS_POLL_MS = 20_000;

export interface BillingValue {
  bills: Bill[];
  /** The list has been read once: figures over it are whole. */
  billsLoaded: boolean;
  /** The stored bill with its real number, or nothing when refused. */
  addBill: (bill: NewRow<Bill>) => Promise<Bill | undefined>;
  updateBillPaymentStatus: (id: string, status: PaymentStatus) => void;
  markWhatsappSent: (id: string) => void;
  /** Answers once the store did; a refusal puts the row back and reaches `onRefused`. */
  deleteBill: (id: string, onRefused?: Refused) => Promise<void>;
}

const [BillingContext, useBilling] = stateContext<BillingValue>('useBilling', 'BillingProvider');
export { useBilling };

function paidFor(bill: Bill, status: PaymentStatus): number {
  if (status === 'paid') return bill.totalAmount;
  if (status === 'pending') return 0;
  return bill.amountPaid;
}

export function BillingProvider({ children }: { children: ReactNode }) {
  const { items, loaded, create, update, remove, current } = useTable<Bill>('bills', { pollMs: BILLS_POLL_MS, decode: decodeBill });
  const value = useMemo<BillingValue>(
    () => ({
      bills: items,
      billsLoaded: loaded,
      addBill: (bill) => create(withNewId<Bill>('bill', bill, current)),
      updateBillPaymentStatus: (id, status) =>
        void update(id, (bill) => ({ ...bill, paymentStatus: status, amountPaid: paidFor(bill, status) })),
      markWhatsappSent: (id) => void update(id, { whatsappSent: true }),
      deleteBill: (id, onRefused) => remove(id, onRefused),
    }),
    [items, loaded, create, update, remove, current],
  );
  return <BillingContext.Provider value={value}>{children}</BillingContext.Provider>;
}
