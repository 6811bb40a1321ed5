// What the core answers of the bills for Billing / POS and Payments, so that neither page reads
// the whole bills table.
import { isFields, isNumber, isText, listOf, numbersOf } from '../../data/answerFields';
import { storedWindowOf, type StoredLine } from '../../data/storedWindow';
import type { PaymentMethod } from './types';

export interface BillsAnswer {
  /** Every bill listed, later days first. */
  bills: number;
  from: number;
  window: StoredLine[];
}

export function decodeBillsAnswer(value: unknown): BillsAnswer | null {
  if (!isFields(value)) return null;
  const numbers = numbersOf(value, ['bills', 'from'] as const);
  const window = storedWindowOf(value.window);
  if (numbers === null || window === null) return null;
  return { ...numbers, window };
}

export const billsWindowPath = (from: number, count: number) => `/api/figures/bills?from=${from}&count=${count}`;

/** A mode's part of the money collected, before the page gives it its colour. */
export interface ModeAmount {
  method: PaymentMethod;
  amount: number;
  share: number;
}

export interface PaymentsAnswer {
  today: string;
  collectedToday: number;
  /** Bills of today, the dues and the bills of the last seven days, as counts. */
  todaysBills: number;
  pendingDues: number;
  dues: number;
  weekCollections: number;
  weekBills: number;
  /** Every bill. */
  bills: number;
  split: ModeAmount[];
}

const PAYMENTS_NUMBERS = ['collectedToday', 'todaysBills', 'pendingDues', 'dues', 'weekCollections', 'weekBills', 'bills'] as const;

export function decodePaymentsAnswer(value: unknown): PaymentsAnswer | null {
  if (!isFields(value) || !isText(value.today)) return null;
  const numbers = numbersOf(value, PAYMENTS_NUMBERS);
  const split = listOf(value.split, (item) =>
    isText(item.method) && isNumber(item.amount) && isNumber(item.share)
      ? { method: item.method as PaymentMethod, amount: item.amount, share: item.share }
      : null,
  );
  if (numbers === null || split === null) return null;
  return { today: value.today, ...numbers, split };
}

export const paymentsFiguresPath = (today: string) => `/api/figures/payments?today=${encodeURIComponent(today)}`;

export interface BillNumberAnswer {
  year: string;
  /** The highest running number of the year's stored bills, 0 without one. */
  highest: number;
}

export function decodeBillNumberAnswer(value: unknown): BillNumberAnswer | null {
  if (!isFields(value) || !isText(value.year) || !isNumber(value.highest)) return null;
  return { year: value.year, highest: value.highest };
}

export const billNumberPath = (year: string) => `/api/figures/bill-number?year=${encodeURIComponent(year)}`;
