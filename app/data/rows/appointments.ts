import { count, oneOf, oneOfOr, optionalText, rowDecoder, text, type RowOf } from './fields';

export const APPOINTMENT_STATUSES = ['pending', 'confirmed', 'in-progress', 'completed', 'cancelled', 'no-show'] as const;
export const PAYMENT_METHODS = ['cash', 'upi', 'card', 'online', 'bank-transfer', 'other'] as const;
export const PAYMENT_STATUSES = ['paid', 'pending', 'partial', 'refunded'] as const;

export type AppointmentStatus = (typeof APPOINTMENT_STATUSES)[number];
export type PaymentMethod = (typeof PAYMENT_METHODS)[number];
export type PaymentStatus = (typeof PAYMENT_STATUSES)[number];

const fields = {
  clientName: text,
  /** As entered, not normalised. */
  mobile: text,
  /** Absent on imported online requests. */
  village: optionalText,
  /** The booked services' names joined by ", ". */
  service: text,
  /** The stylist's name at booking time; matched with staff by exact text. */
  stylist: text,
  /** A date key, YYYY-MM-DD. */
  date: text,
  /** A label of the fixed time slots. */
  time: text,
  durationMinutes: count,
  price: count,
  status: oneOfOr(APPOINTMENT_STATUSES, 'pending'),
  paymentMethod: oneOf(PAYMENT_METHODS),
  /** Absent counts as pending. */
  paymentStatus: oneOf(PAYMENT_STATUSES),
  /** "online" on imported requests. */
  source: optionalText,
  note: optionalText,
};

export type Appointment = RowOf<typeof fields>;
export const decodeAppointment = rowDecoder(fields);
