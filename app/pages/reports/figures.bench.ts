// The Dashboard's figures and the Reports page's totals over a year of a busy
// salon: the script time of one drawing. Measured, never asserted.
import { bench, describe } from 'vitest';
import type { Appointment, Bill, Expense, StaffMember } from '../../data/rows';
import { toDateKey } from '../../shell/dates';
import { dashboardFigures } from './dashboardFigures';
import { addDays, localMidnight } from './days';
import { revenueCsvText } from './revenueCsv';
import { buildRevenueReport, reportRangeStart } from './revenueReport';

const today = toDateKey(new Date());
const dayOfYear = (i: number, count: number) => addDays(today, -Math.floor((i * 365) / count));
const statuses = ['completed', 'completed', 'confirmed', 'pending', 'cancelled', 'no-show'] as const;

const staff: StaffMember[] = Array.from({ length: 12 }, (_, i) => ({ id: `st-${i}`, name: `Stylist ${i}`, role: 'Stylist' }));
const appointments: Appointment[] = Array.from({ length: 10_000 }, (_, i) => ({
  id: `ap-${i}`,
  clientName: `Customer ${i % 1_500}`,
  mobile: `98${String(10_000_000 + (i % 1_500))}`,
  service: 'Haircut',
  stylist: `Stylist ${i % 13}`,
  date: dayOfYear(i, 10_000),
  time: '10:00 AM',
  durationMinutes: 45,
  price: 500 + (i % 7) * 100,
  status: statuses[i % statuses.length]!,
}));
const bills: Bill[] = Array.from({ length: 36_000 }, (_, i) => ({
  id: `bill-${i}`,
  billNumber: `VL-2026-${i}`,
  customerName: `Customer ${i % 1_500}`,
  mobile: `98${String(10_000_000 + (i % 1_500))}`,
  items: [],
  subtotal: 1_200,
  discount: i % 5 === 0 ? 100 : 0,
  tax: 0,
  totalAmount: 1_100 + (i % 9) * 50,
  date: `${dayOfYear(i, 36_000)}T10:00:00.000Z`,
  paymentMethod: 'cash',
  paymentStatus: i % 11 === 0 ? 'pending' : 'paid',
  amountPaid: i % 11 === 0 ? 0 : 1_100,
  whatsappSent: false,
}));
const expenses: Expense[] = Array.from({ length: 2_000 }, (_, i) => ({
  id: `exp-${i}`,
  category: 'Supplies',
  details: 'Towels',
  amount: 250 + (i % 20) * 10,
  date: dayOfYear(i, 2_000),
}));

describe('a year: 36,000 bills, 10,000 appointments, 2,000 expenses', () => {
  bench('Dashboard figures (each drawing)', () => {
    dashboardFigures({ appointments, bills, staff, expenses }, new Date());
  });
  bench('Reports totals, this month', () => {
    buildRevenueReport(appointments, bills, expenses, reportRangeStart('month', new Date()), new Date());
  });
  bench('Reports totals, the whole year', () => {
    buildRevenueReport(appointments, bills, expenses, localMidnight(addDays(today, -365)), new Date());
  });
  const year = buildRevenueReport(appointments, bills, expenses, localMidnight(addDays(today, -365)), new Date());
  bench('CSV text of the whole year (one export)', () => {
    revenueCsvText(year);
  });
});
