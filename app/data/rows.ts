// Rows of the salon's tables, with the fields the data layer reads or writes.
// Every other field of a row passes through unchanged; the pages that compose
// a row add its remaining fields here.
import type { Row } from './dataApi';

export type { Row };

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

export interface Bill extends Row {
  billNumber: string;
  customerName?: string;
  totalAmount: number;
  amountPaid: number;
  paymentStatus: PaymentStatus;
  whatsappSent: boolean;
}

export interface Service extends Row {
  name: string;
  category: string;
  /** Absent when the service has none. */
  description?: string;
  durationMinutes: number;
  price: number;
  /** The discounted price, or null; the price charged is this when it is not null. */
  offerPrice: number | null;
  /** Absent counts as enabled. */
  enabled?: boolean;
}

export interface StaffMember extends Row {
  /** The key by which appointments (`stylist`) and bills (`staffName`) name the member. */
  name: string;
  /** A job title, unrelated to the roles of accounts. */
  role: string;
  status: StaffStatus;
  mobile?: string;
  /** Fixed monthly pay in rupees; absent when none was entered. */
  salary?: number;
  /** A date key. */
  joiningDate?: string;
}

export type DiscountType = 'percent' | 'flat';

export interface Offer extends Row {
  title: string;
  description: string;
  /** The discount as people read it: "12.5% off", "Flat ₹1,500 off". */
  discount: string;
  discountType: DiscountType;
  discountValue: number;
  couponCode?: string;
  /** Date keys; both days are included. */
  startDate?: string;
  endDate?: string;
  /** Absent or 0: no limit. */
  usageLimit?: number;
  /** Absent counts as active. */
  active?: boolean;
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
