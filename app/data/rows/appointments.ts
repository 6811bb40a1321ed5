import { oneOf, oneOfOr, rowDecoder, type RowOf } from './fields';

export const APPOINTMENT_STATUSES = ['pending', 'confirmed', 'in-progress', 'completed', 'cancelled', 'no-show'] as const;
export const PAYMENT_METHODS = ['cash', 'upi', 'card', 'online', 'bank-transfer', 'other'] as const;
export const PAYMENT_STATUSES = ['paid', 'pending', 'partial', 'refunded'] as const;

export type AppointmentStatus = (typeof APPOINTMENT_STATUSES)[number];
export type PaymentMethod = (typeof PAYMENT_METHODS)[number];
export type PaymentStatus = (typeof PAYMENT_STATUSES)[number];

const fields = {
  status: oneOfOr(APPOINTMENT_STATUSES, 'pending'),
  paymentMethod: oneOf(PAYMENT_METHODS),
  paymentStatus: oneOf(PAYMENT_STATUSES),
};

export type Appointment = RowOf<typeof fields>;
export const decodeAppointment = rowDecoder(fields);
