// Rows of the salon's tables, with the fields the data layer reads or writes.
// Every other field of a row passes through unchanged; the pages that compose
// a row add its remaining fields here.
import type { Row } from './dataApi';
import type { Bill } from '../pages/billing/types';

export type { Row, Bill };

export type AppointmentStatus = 'pending' | 'confirmed' | 'in-progress' | 'completed' | 'cancelled' | 'no-show';
export type PaymentMethod = 'cash' | 'upi' | 'card' | 'online' | 'bank-transfer' | 'other';
export type PaymentStatus = 'paid' | 'pending' | 'partial' | 'refunded';
export type StaffStatus = 'available' | 'busy' | 'on-break' | 'leave' | 'absent' | 'inactive';
export type AttendanceStatus = 'present' | 'absent' | 'leave' | 'half-day';

export interface Appointment extends Row {
  status: AppointmentStatus;
  paymentMethod?: PaymentMethod;
  paymentStatus?: PaymentStatus;
}

export type Service = Row;

export interface StaffMember extends Row {
  status?: StaffStatus;
}

export interface Offer extends Row {
  timesUsed: number;
}

export interface AttendanceRecord extends Row {
  staffId: string;
  date: string;
  status: AttendanceStatus;
}

export interface Customer extends Row {
  name: string;
  mobile: string;
  district?: string;
  village?: string;
  createdAt: string;
}

export interface InventoryItem extends Row {
  inStock: number;
  minStock: number;
}

export interface Expense extends Row {
  category?: string;
  details?: string;
  amount?: number;
}

export type FeedbackEntry = Row;
export type GalleryImage = Row;

export type { WhatsAppLogEntry } from '../messaging/log';

/** What the caller hands to a create: the provider gives the id. */
export type NewRow<T extends Row> = Omit<T, 'id'> & { id?: string };
