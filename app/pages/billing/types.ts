// The bill as the Billing page composes it and every money screen reads it:
// the rows of `bills` as decoded on arrival. Amounts are plain numbers in rupees.
export type { Bill, BillItem, PaymentMethod, PaymentStatus, SplitPayment } from '../../data/rows';
