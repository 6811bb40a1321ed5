import { PAYMENT_METHODS, PAYMENT_STATUSES } from './appointments';
import { count, flag, list, oneOfOr, optionalList, optionalText, part, rowDecoder, text, type RowOf } from './fields';

// Nested parts keep their unknown fields too, so a bill written back keeps them.
const billItem = part({ serviceId: text, serviceName: text, price: count }, { serviceId: '', serviceName: '', price: 0 });
const splitPayment = part({ method: oneOfOr(PAYMENT_METHODS, 'other'), amount: count }, { method: 'other', amount: 0 });

const fields = {
  billNumber: text,
  customerName: text,
  mobile: text,
  staffName: optionalText,
  items: list(billItem),
  subtotal: count,
  discount: count,
  tax: count,
  totalAmount: count,
  date: text,
  paymentMethod: oneOfOr(PAYMENT_METHODS, 'other'),
  paymentStatus: oneOfOr(PAYMENT_STATUSES, 'pending'),
  amountPaid: count,
  splitPayments: optionalList(splitPayment),
  whatsappSent: flag,
};

export type Bill = RowOf<typeof fields>;
export type BillItem = Bill['items'][number];
export type SplitPayment = NonNullable<Bill['splitPayments']>[number];
export const decodeBill = rowDecoder(fields);
