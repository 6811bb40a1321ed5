// The customer list over a busy salon's year: 3,000 records, 10,000 appointments and
// 36,000 bills merged, ordered, numbered and counted by segment. Measured, never asserted.
import { bench, describe } from 'vitest';
import type { Appointment, Bill, Customer } from '../../data/rows';
import { buildCustomerRows, filterCustomerRows, segmentCounts } from './customerList';

const NAMES = ['Priya', 'Ravi', 'Meena', 'Anil', 'Kavya', 'Suresh', 'Lakshmi', 'Arjun', 'Divya', 'Farhan'];
const nameOf = (i: number) => `${NAMES[i % NAMES.length]} ${Math.floor(i / NAMES.length)}`;
const mobileOf = (i: number) => `98${String(i).padStart(8, '0')}`;
const dayOf = (i: number) => {
  const date = new Date(Date.UTC(2025, 0, 1 + (i % 365)));
  return date.toISOString().slice(0, 10);
};

// 4,000 people: most with a record, some known only from their visits or bills.
const customers: Customer[] = Array.from({ length: 3_000 }, (_, i) => ({
  id: `cust-${1_700_000_000_000 + i}`,
  name: nameOf(i),
  mobile: mobileOf(i),
  createdAt: '2025-01-01T00:00:00.000Z',
}));
const appointments: Appointment[] = Array.from({ length: 10_000 }, (_, i) => ({
  id: `ap-${1_700_000_000_000 + i}`,
  clientName: i % 3 === 0 ? ` ${nameOf(i % 4_000).toUpperCase()}` : nameOf(i % 4_000),
  mobile: mobileOf(i % 4_000),
  service: 'Haircut',
  stylist: 'Asha',
  date: dayOf(i),
  time: '10:00 AM',
  durationMinutes: 30,
  price: 500,
  status: 'completed',
}));
const bills: Bill[] = Array.from({ length: 36_000 }, (_, i) => ({
  id: `bill-${1_700_000_000_000 + i}`,
  billNumber: `VL-2025-${String(i + 1).padStart(5, '0')}`,
  customerName: nameOf(i % 4_000),
  mobile: mobileOf(i % 4_000),
  items: [{ serviceId: 'svc-1', serviceName: 'Haircut', price: 800 }],
  subtotal: 800,
  discount: 0,
  tax: 0,
  totalAmount: 800,
  date: `${dayOf(i)}T10:00:00.000Z`,
  paymentMethod: 'cash',
  paymentStatus: 'paid',
  amountPaid: 800,
  whatsappSent: false,
}));

describe('customer list of a busy year', () => {
  const rows = buildCustomerRows(customers, appointments, bills);
  bench('build the list (each change of the three lists)', () => {
    buildCustomerRows(customers, appointments, bills);
  });
  bench('segment counts and one search (each keystroke)', () => {
    segmentCounts(rows);
    filterCustomerRows(rows, 'priya 1', 'all');
  });
});
