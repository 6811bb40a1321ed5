import { formatRupees } from '../../shell/money';
import { numericDay } from './billDates';
import { methodCode } from './paymentVocabulary';
import type { Bill } from './types';

/** The plain-text bill sent on WhatsApp when the PDF cannot be handed over. */
export function billWhatsAppText(salonName: string, bill: Bill): string {
  return [
    `Bill ${bill.billNumber} from ${salonName}`,
    ...bill.items.map((item) => `• ${item.serviceName} — ${formatRupees(item.price)}`),
    '',
    `Subtotal: ${formatRupees(bill.subtotal)}`,
    `Discount: -${formatRupees(bill.discount)}`,
    `Tax: +${formatRupees(bill.tax)}`,
    `Total: ${formatRupees(bill.totalAmount)}`,
    `Date: ${numericDay(bill.date)}`,
    `Payment: ${methodCode(bill.paymentMethod)} (${bill.paymentStatus})`,
    '',
    `Thank you for visiting ${salonName}!`,
  ].join('\n');
}
