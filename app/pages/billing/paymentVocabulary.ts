import { CircleCheck, Clock, RotateCcw, Split, type LucideIcon } from 'lucide-react';
import type { PaymentMethod, PaymentStatus } from './types';

export interface PaymentMethodEntry {
  id: PaymentMethod;
  label: string;
}

/** In the order every choice of a method shows them. */
export const PAYMENT_METHODS: readonly PaymentMethodEntry[] = [
  { id: 'cash', label: 'Cash' },
  { id: 'upi', label: 'UPI' },
  { id: 'card', label: 'Card' },
  { id: 'online', label: 'Online Payment' },
  { id: 'bank-transfer', label: 'Bank Transfer' },
  { id: 'other', label: 'Other' },
];

export const PAYMENT_METHOD_IDS: readonly PaymentMethod[] = PAYMENT_METHODS.map((entry) => entry.id);

/** The shorter labels of the Payments page. */
export const PAYMENT_METHOD_LABELS: Record<PaymentMethod, string> = {
  cash: 'Cash',
  upi: 'UPI',
  card: 'Card',
  online: 'Online',
  'bank-transfer': 'Bank transfer',
  other: 'Other',
};

export function isPaymentMethod(value: unknown): value is PaymentMethod {
  return typeof value === 'string' && (PAYMENT_METHOD_IDS as readonly string[]).includes(value);
}

/** How bills, their PDF and their WhatsApp text write a method: the id in capitals. */
export function methodCode(method: string): string {
  return String(method ?? '').toUpperCase();
}

export interface PaymentStatusStyle {
  label: string;
  icon: LucideIcon;
  textColor: string;
  bg: string;
}

export const PAYMENT_STATUS_STYLES: Record<PaymentStatus, PaymentStatusStyle> = {
  paid: { label: 'Paid', icon: CircleCheck, textColor: 'var(--color-good)', bg: 'var(--color-good-soft)' },
  pending: { label: 'Pending', icon: Clock, textColor: 'var(--color-warning)', bg: 'var(--color-warning-soft)' },
  partial: { label: 'Partially Paid', icon: Split, textColor: 'var(--color-warning)', bg: 'var(--color-warning-soft)' },
  refunded: { label: 'Refunded', icon: RotateCcw, textColor: 'var(--color-critical)', bg: 'var(--color-critical-soft)' },
};

/** The order of a choice of status. */
export const PAYMENT_STATUSES: readonly PaymentStatus[] = ['pending', 'paid', 'partial', 'refunded'];

export function isPaymentStatus(value: unknown): value is PaymentStatus {
  return typeof value === 'string' && (PAYMENT_STATUSES as readonly string[]).includes(value);
}
