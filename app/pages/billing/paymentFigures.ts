import { toDateKey } from '../../shell/dates';
import { billDay, newestFirst } from './billOrder';
import { fromPaise, toPaise } from './money';
import type { Bill, PaymentMethod } from './types';

export type PaymentBill = Pick<Bill, 'id' | 'date' | 'paymentMethod' | 'paymentStatus' | 'totalAmount' | 'amountPaid'>;

export interface ModeShare {
  method: PaymentMethod;
  amount: number;
  /** Whole percent of the total, halves up; 0 when nothing was collected. */
  share: number;
  color: string;
}

/** What the Payments page's summary shows: sums, counts and the split. */
export interface PaymentsSummaryFigures {
  collectedToday: number;
  todaysBills: number;
  pendingDues: number;
  dues: number;
  weekCollections: number;
  split: ModeShare[];
}

export const NO_PAYMENTS: PaymentsSummaryFigures = { collectedToday: 0, todaysBills: 0, pendingDues: 0, dues: 0, weekCollections: 0, split: [] };

export interface PaymentFigures<T extends PaymentBill> {
  todaysBills: T[];
  collectedToday: number;
  dues: T[];
  pendingDues: number;
  weekCollections: number;
  /** The bills of the last seven days and later, summed in `weekCollections`. */
  weekBills: T[];
  split: ModeShare[];
  /** All bills, later days first. */
  list: T[];
}

const MODE_COLORS = ['var(--color-good)', 'var(--color-text-primary)', 'var(--color-gold)', 'var(--color-text-muted)'];

const sumPaid = (bills: readonly PaymentBill[]) => fromPaise(bills.reduce((sum, bill) => sum + toPaise(bill.amountPaid), 0));

/** The key of the day `days` calendar days before `today` (a local date key). */
export function daysBefore(todayKey: string, days: number): string {
  const [year, month, day] = todayKey.split('-').map(Number);
  return toDateKey(new Date(year ?? 1970, (month ?? 1) - 1, (day ?? 1) - days));
}

/** Each mode's colour follows its place, largest first. */
export function withModeColors(split: readonly Omit<ModeShare, 'color'>[]): ModeShare[] {
  return split.map((mode, place) => ({ ...mode, color: MODE_COLORS[place % MODE_COLORS.length] ?? 'var(--color-good)' }));
}

export function splitByMode(bills: readonly PaymentBill[]): ModeShare[] {
  // Map keeps first-seen order, which breaks ties in the stable sort below.
  const sums = new Map<PaymentMethod, number>();
  for (const bill of bills) sums.set(bill.paymentMethod, (sums.get(bill.paymentMethod) ?? 0) + toPaise(bill.amountPaid));
  const total = [...sums.values()].reduce((a, b) => a + b, 0);
  return withModeColors(
    [...sums.entries()]
      .sort((a, b) => b[1] - a[1])
      .map(([method, paise]) => ({ method, amount: fromPaise(paise), share: total === 0 ? 0 : Math.floor((paise / total) * 100 + 0.5) })),
  );
}

const isDue = (bill: PaymentBill) => bill.paymentStatus === 'pending' || bill.paymentStatus === 'partial';

function figuresFrom<T extends PaymentBill>(bills: readonly T[], lists: Pick<PaymentFigures<T>, 'todaysBills' | 'dues' | 'weekBills' | 'list'>): PaymentFigures<T> {
  const { todaysBills, dues, weekBills, list } = lists;
  return {
    todaysBills,
    collectedToday: sumPaid(todaysBills),
    dues,
    pendingDues: fromPaise(dues.reduce((sum, bill) => sum + toPaise(bill.totalAmount) - toPaise(bill.amountPaid), 0)),
    weekCollections: sumPaid(weekBills),
    weekBills,
    split: splitByMode(todaysBills.length > 0 ? todaysBills : bills),
    list,
  };
}

/**
 * What the Payments page shows, derived afresh from the bills and today's local day; `list`
 * is the bills later days first, when the caller has it already.
 */
export function paymentFigures<T extends PaymentBill>(bills: readonly T[], todayKey: string, list = newestFirst(bills)): PaymentFigures<T> {
  const weekStart = daysBefore(todayKey, 6);
  return figuresFrom(bills, {
    todaysBills: bills.filter((bill) => billDay(bill) === todayKey),
    dues: bills.filter(isDue),
    weekBills: bills.filter((bill) => billDay(bill) >= weekStart),
    list,
  });
}
