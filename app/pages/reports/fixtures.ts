// Small rows for the figure tests; only the fields the figures read vary.
import type { Appointment, Bill, Expense, StaffMember } from '../../data/rows';

let next = 0;
const id = (prefix: string) => `${prefix}-${(next += 1)}`;

export function appointment(fields: Partial<Appointment>): Appointment {
  return {
    id: id('ap'),
    clientName: 'Priya Sharma',
    mobile: '9876543210',
    service: 'Haircut',
    stylist: 'Meera',
    date: '2026-12-14',
    time: '10:00 AM',
    durationMinutes: 45,
    price: 500,
    status: 'confirmed',
    ...fields,
  };
}

export function bill(fields: Partial<Bill>): Bill {
  return {
    id: id('bill'),
    billNumber: 'VL-2026-00001',
    customerName: 'Anita Rao',
    mobile: '9123456780',
    items: [],
    subtotal: 1000,
    discount: 0,
    tax: 0,
    totalAmount: 1000,
    date: '2026-12-14',
    paymentMethod: 'cash',
    paymentStatus: 'paid',
    amountPaid: 1000,
    whatsappSent: false,
    ...fields,
  };
}

export function expense(fields: Partial<Expense>): Expense {
  return { id: id('exp'), category: 'Supplies', details: 'Towels', amount: 300, date: '2026-12-14', ...fields };
}

export function stylist(name: string, role = 'Stylist'): StaffMember {
  return { id: id('st'), name, role, status: 'available' };
}

/** 15:30 local time on a day, as the page would see the clock. */
export const at = (key: string) => new Date(`${key}T15:30:00`);
