import { fromPaise, toPaise } from './money';
import type { BillItem, SplitPayment } from './types';

export interface BillTotals {
  subtotal: number;
  discount: number;
  taxable: number;
  /** Whole rupees. */
  tax: number;
  /** The bill's total amount. */
  payable: number;
  /** The sum of the split parts. */
  allocated: number;
  /** Whether the split parts add up to the payable amount, to the paisa. */
  balanced: boolean;
}

function sumPaise(amounts: readonly number[]): number {
  return amounts.reduce((sum, amount) => sum + toPaise(amount), 0);
}

/**
 * The totals of an open bill. The discount as the field reads it: empty (null),
 * not a number or below 0 is 0, and it never exceeds the subtotal. Tax is taken on
 * subtotal minus discount and rounded to whole rupees, halves upwards.
 */
export function billTotals(
  items: readonly Pick<BillItem, 'price'>[],
  discountEntry: number | null,
  taxPercent: number,
  splitParts: readonly Pick<SplitPayment, 'amount'>[] = [],
): BillTotals {
  const subtotal = sumPaise(items.map((item) => item.price));
  const discount = Math.min(Math.max(toPaise(discountEntry ?? 0), 0), subtotal);
  const taxable = subtotal - discount;
  const percent = Number.isFinite(taxPercent) ? taxPercent : 0;
  // Trimmed to a few decimals first so that 0.5 that arrives as 0.49999... still rounds up.
  const taxRupees = Math.floor(Number(((taxable * percent) / 10_000).toFixed(6)) + 0.5);
  const payable = taxable + taxRupees * 100;
  const allocated = sumPaise(splitParts.map((part) => part.amount));
  return {
    subtotal: fromPaise(subtotal),
    discount: fromPaise(discount),
    taxable: fromPaise(taxable),
    tax: taxRupees === 0 ? 0 : taxRupees,
    payable: fromPaise(payable),
    allocated: fromPaise(allocated),
    balanced: allocated === payable,
  };
}

export interface CollectableBill {
  customerName: string;
  mobile: string;
  items: readonly Pick<BillItem, 'price'>[];
  date: string;
  splitOn: boolean;
  splitParts: readonly Pick<SplitPayment, 'amount'>[];
}

/**
 * Whether the open bill may be collected; no message names what is missing. A
 * price or part whose field holds no number or one below 0 (its field says so)
 * holds it back: a bill is never stored for an amount nobody typed, nor with a
 * negative subtotal, which would turn the discount negative too.
 */
export function canCollect(bill: CollectableBill, totals: Pick<BillTotals, 'balanced'>): boolean {
  const amounts = [...bill.items.map((item) => item.price), ...(bill.splitOn ? bill.splitParts.map((part) => part.amount) : [])];
  return (
    bill.customerName.trim() !== '' &&
    bill.mobile.trim() !== '' &&
    bill.items.length > 0 &&
    bill.date !== '' &&
    amounts.every((amount) => Number.isFinite(amount) && amount >= 0) &&
    (!bill.splitOn || totals.balanced)
  );
}
