import { canCollect, type BillTotals } from './billTotals';
import type { Bill, BillItem, PaymentMethod, SplitPayment } from './types';
import type { NewRow, StaffMember } from '../../data/rows';

/** The bill being composed at the counter; it lives only while the page is open. */
export interface OpenBill {
  customerName: string;
  mobile: string;
  /** Staff id; empty is "Unassigned". */
  stylistId: string;
  items: BillItem[];
  /** The day as typed; null while the user has not set one: the bill then takes the day it is saved on. */
  date: string | null;
  /** As the field reads it: null while empty, NaN while it holds no number. */
  discount: number | null;
  paymentMode: PaymentMethod;
  splitOn: boolean;
  splitParts: SplitPayment[];
}

export function emptyOpenBill(): OpenBill {
  return {
    customerName: '',
    mobile: '',
    stylistId: '',
    items: [],
    date: null,
    discount: 0,
    paymentMode: 'cash',
    splitOn: false,
    splitParts: [],
  };
}

export type OpenBillChange =
  | { type: 'field'; field: 'customerName' | 'mobile' | 'stylistId' | 'date'; value: string }
  | { type: 'discount'; value: number | null }
  | { type: 'addItem'; item: BillItem }
  | { type: 'itemPrice'; index: number; price: number }
  | { type: 'removeItem'; index: number }
  | { type: 'paymentMode'; method: PaymentMethod }
  | { type: 'split'; on: boolean }
  | { type: 'addPart' }
  | { type: 'part'; index: number; part: Partial<SplitPayment> }
  | { type: 'removePart'; index: number }
  | { type: 'reset' };

const without = <T>(list: readonly T[], index: number) => list.filter((_, i) => i !== index);

export function changeOpenBill(bill: OpenBill, change: OpenBillChange): OpenBill {
  switch (change.type) {
    case 'field':
      return { ...bill, [change.field]: change.value };
    case 'discount':
      return { ...bill, discount: change.value };
    case 'addItem':
      return { ...bill, items: [...bill.items, change.item] };
    case 'itemPrice':
      return { ...bill, items: bill.items.map((item, i) => (i === change.index ? { ...item, price: change.price } : item)) };
    case 'removeItem':
      return { ...bill, items: without(bill.items, change.index) };
    case 'paymentMode':
      return { ...bill, paymentMode: change.method };
    case 'split':
      return { ...bill, splitOn: change.on };
    case 'addPart':
      return { ...bill, splitParts: [...bill.splitParts, { method: 'cash', amount: 0 }] };
    case 'part':
      return {
        ...bill,
        splitParts: bill.splitParts.map((part, i) => (i === change.index ? { ...part, ...change.part } : part)),
      };
    case 'removePart':
      return { ...bill, splitParts: without(bill.splitParts, change.index) };
    case 'reset':
      return emptyOpenBill();
  }
}

export function isCollectable(bill: DatedOpenBill, totals: BillTotals): boolean {
  return canCollect(bill, totals);
}

/** The open bill as shown and saved on one day. */
export type DatedOpenBill = OpenBill & { date: string };

/** The bill as shown and saved on `today`: a day the user did not set is that day. */
export function onDay(bill: OpenBill, today: string): DatedOpenBill {
  return { ...bill, date: bill.date ?? today };
}

/** The bill handed to `addBill`; every bill collected at the counter is paid. */
export function billToCollect(
  bill: DatedOpenBill,
  totals: BillTotals,
  previewNumber: string,
  staff: readonly Pick<StaffMember, 'id' | 'name'>[],
): NewRow<Bill> {
  const member = bill.stylistId === '' ? undefined : staff.find((row) => row.id === bill.stylistId);
  const staffName = member?.name;
  return {
    billNumber: previewNumber,
    customerName: bill.customerName.trim(),
    mobile: bill.mobile.trim(),
    ...(staffName === undefined ? {} : { staffName }),
    items: bill.items.map(({ serviceId, serviceName, price }) => ({ serviceId, serviceName, price })),
    subtotal: totals.subtotal,
    discount: totals.discount,
    tax: totals.tax,
    totalAmount: totals.payable,
    date: bill.date,
    paymentMethod: bill.splitOn ? 'other' : bill.paymentMode,
    paymentStatus: 'paid',
    amountPaid: bill.splitOn ? totals.allocated : totals.payable,
    ...(bill.splitOn ? { splitPayments: bill.splitParts.map(({ method, amount }) => ({ method, amount })) } : {}),
    whatsappSent: false,
  };
}
