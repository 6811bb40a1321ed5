// Rows of the salon's tables, with the fields the data layer reads or writes.
// Every other field of a row passes through unchanged; the pages that compose
// a row add its remaining fields here.
import type { Row } from './dataApi';
import type { WhatsAppMessageType } from '../messaging/whatsapp';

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

/** One product of the salon's stock. */
export interface InventoryItem extends Row {
  product: string;
  brand: string;
  /** Whole units on hand. */
  inStock: number;
  minStock: number;
  /** Rupees, with the decimals entered. */
  unitCost: number;
  /** Absent when no price was entered. */
  retailPrice?: number;
  usedThisMonthValue: number;
  retailSoldValue: number;
}

/** One amount spent; added and removed, never edited. */
export interface Expense extends Row {
  amount: number;
  /** The calendar day, YYYY-MM-DD. */
  date: string;
  /** One of the expense categories, stored as its label ("Rent"). */
  category: string;
  details: string;
  paidBy?: string;
  notes?: string;
}

export type FeedbackEntry = Row;
export type GalleryImage = Row;

export interface WhatsAppLogEntry extends Row {
  customerName: string;
  mobile: string;
  type: WhatsAppMessageType;
  message: string;
  date: string;
  status: 'sent' | 'failed';
  statusDetail: string;
}

/** What the caller hands to a create: the provider gives the id. */
export type NewRow<T extends Row> = Omit<T, 'id'> & { id?: string };
