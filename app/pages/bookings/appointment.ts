// The appointment record and its vocabulary of statuses.
import { Ban, CheckCheck, CircleCheck, CircleDot, Clock, UserX, type LucideIcon } from 'lucide-react';
import type { Appointment, AppointmentStatus, PaymentMethod, PaymentStatus } from '../../data/rows';

export type { Appointment, AppointmentStatus, PaymentMethod, PaymentStatus };

/** The fields the booking wizard writes; the online import writes `source` and `note` instead of some. */
export type BookedAppointment = Required<Omit<Appointment, 'id' | 'source' | 'note'>>;

/** In the order the dashboard offers them. */
export const APPOINTMENT_STATUSES: readonly AppointmentStatus[] = [
  'pending',
  'confirmed',
  'in-progress',
  'completed',
  'cancelled',
  'no-show',
];

export interface AppointmentStatusStyle {
  label: string;
  icon: LucideIcon;
  textColor: string;
  bg: string;
}

export const APPOINTMENT_STATUS_STYLES: Record<AppointmentStatus, AppointmentStatusStyle> = {
  pending: { label: 'Pending', icon: Clock, textColor: 'var(--color-warning)', bg: 'var(--color-warning-soft)' },
  confirmed: { label: 'Appointment Booked', icon: CircleCheck, textColor: 'var(--color-good)', bg: 'var(--color-good-soft)' },
  'in-progress': { label: 'In progress', icon: CircleDot, textColor: 'var(--color-gold-bright)', bg: 'var(--color-gold-soft)' },
  completed: { label: 'Completed', icon: CheckCheck, textColor: 'var(--color-text-secondary)', bg: 'var(--color-overlay)' },
  cancelled: { label: 'Cancelled', icon: Ban, textColor: 'var(--color-critical)', bg: 'var(--color-critical-soft)' },
  'no-show': { label: 'No Show', icon: UserX, textColor: 'var(--color-critical)', bg: 'var(--color-critical-soft)' },
};

export function isAppointmentStatus(value: unknown): value is AppointmentStatus {
  return typeof value === 'string' && (APPOINTMENT_STATUSES as readonly string[]).includes(value);
}

/** A missing payment status counts as pending. */
export function paymentStatusOf(appointment: { paymentStatus?: PaymentStatus }): PaymentStatus {
  return appointment.paymentStatus ?? 'pending';
}
