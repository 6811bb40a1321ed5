// The bill as the Billing page composes it and every money screen reads it.
// Amounts are plain numbers in rupees.
import type { PaymentMethod, PaymentStatus, Row } from '../../data/rows';

export type { PaymentMethod, PaymentStatus };

export interface BillItem {
  serviceId: string;
  serviceName: string;
  price: number;
}

export interface SplitPayment {
  method: PaymentMethod;
  amount: number;
}

export interface Bill extends Row {
  /** Given by the local API on create; what the page sends is only a preview. */
  billNumber: string;
  customerName: string;
  mobile: string;
  /** Absent when the chair was "Unassigned". */
  staffName?: string;
  items: BillItem[];
  subtotal: number;
  discount: number;
  /** Whole rupees. */
  tax: number;
  totalAmount: number;
  /** The day of the sale, YYYY-MM-DD. */
  date: string;
  paymentMethod: PaymentMethod;
  paymentStatus: PaymentStatus;
  amountPaid: number;
  /** Only on a bill paid by split payment. */
  splitPayments?: SplitPayment[];
  whatsappSent: boolean;
}
