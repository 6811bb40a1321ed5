import { useMemo } from 'react';
import { withPaymentStatus } from '../../data/providers/BillingProvider';
import type { Bill } from '../../data/rows';
import { removeWindowedRow, storeWindowedChange, type WindowedRows } from '../../data/windowWrites';
import { useToast } from '../../ui';

const TABLE = 'bills';

/** What the past bills do when staff change one; a refused change goes back and says why. */
export function useBillWrites({ patch, storedRow }: WindowedRows<Bill>) {
  const { refused } = useToast();
  // Kept from one render to the next, so that the memoised bill cards stay as drawn.
  return useMemo(() => {
    const write = async (bill: Bill, next: Bill) => {
      const kept = await storeWindowedChange(TABLE, { patch, storedRow }, bill, next);
      if (kept !== undefined) refused(kept);
    };
    return {
      togglePaid: (bill: Bill) => write(bill, withPaymentStatus(bill, bill.paymentStatus === 'paid' ? 'pending' : 'paid')),
      markWhatsappSent: (bill: Bill) => write(bill, { ...bill, whatsappSent: true }),
      remove: async (bill: Bill) => {
        const kept = await removeWindowedRow(TABLE, bill.id);
        if (kept !== undefined) refused(kept);
      },
    };
  }, [patch, storedRow, refused]);
}
