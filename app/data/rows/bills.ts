import { z } from 'zod';
import { PAYMENT_METHODS, PAYMENT_STATUSES } from './appointments';
import { count, flag, oneOfOr, optionalText, rowDecoder, text, type RowOf } from './fields';

// Nested parts keep their unknown fields too, so a bill written back keeps them.
const billItem = z
  .looseObject({ serviceId: text, serviceName: text, price: count })
  .catch({ serviceId: '', serviceName: '', price: 0 });
const splitPayment = z
  .looseObject({ method: oneOfOr(PAYMENT_METHODS, 'other'), amount: count })
  .catch({ method: 'other' as const, amount: 0 });

const fields = {
  billNumber: text,
  customerName: text,
  mobile: text,
  staffName: optionalText,
  items: z.array(billItem).catch([]),
  subtotal: count,
  discount: count,
  tax: count,
  totalAmount: count,
  date: text,
  paymentMethod: oneOfOr(PAYMENT_METHODS, 'other'),
  paymentStatus: oneOfOr(PAYMENT_STATUSES, 'pending'),
  amountPaid: count,
  splitPayments: z.array(splitPayment).optional().catch(undefined),
  whatsappSent: flag,
};

export type Bill = RowOf<typeof fields>;
export type BillItem = Bill['items'][number];
export type SplitPayment = NonNullable<Bill['splitPayments']>[number];
export const decodeBill = rowDecoder(fields);
