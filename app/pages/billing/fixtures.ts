import type { Bill } from './types';

/** A collected bill as the local API answers it. */
export function sampleBill(overrides: Partial<Bill> = {}): Bill {
  return {
    id: 'bill-1751270400000',
    billNumber: 'VL-2025-00042',
    customerName: 'Asha Rao',
    mobile: '98765 43210',
    staffName: 'Meera',
    items: [
      { serviceId: 'svc-1', serviceName: 'Haircut', price: 1250 },
      { serviceId: 'svc-2', serviceName: 'Head massage', price: 123456.5 },
    ],
    subtotal: 124706.5,
    discount: 0,
    tax: 0,
    totalAmount: 124706.5,
    date: '2025-03-07',
    paymentMethod: 'bank-transfer',
    paymentStatus: 'paid',
    amountPaid: 124706.5,
    whatsappSent: false,
    ...overrides,
  };
}
