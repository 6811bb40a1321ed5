import { PAYMENT_STATUSES } from './appointments';
import { count, flag, oneOfOr, optionalText, rowDecoder, text, type RowOf } from './fields';

const fields = {
  billNumber: text,
  customerName: optionalText,
  totalAmount: count,
  amountPaid: count,
  paymentStatus: oneOfOr(PAYMENT_STATUSES, 'pending'),
  whatsappSent: flag,
};

export type Bill = RowOf<typeof fields>;
export const decodeBill = rowDecoder(fields);
