// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Appointment, Bill } from '../../data/rows';
import { dayMonthYear, shortMonthYear } from './customerDates';
import { customerProfile } from './profile';

const visit = (id: string, clientName: string, mobile: string, date: string, price: number): Appointment => ({
  id,
  clientName,
  mobile,
  service: 'Facial',
  stylist: 'Asha',
  date,
  time: '10:00 AM',
  durationMinutes: 30,
  price,
  status: 'completed',
  paymentStatus: 'paid',
});
const bill = (id: string, customerName: string, mobile: string, date: string, items: string[]): Bill => ({
  id,
  billNumber: id,
  customerName,
  mobile,
  items: items.map((serviceName) => ({ serviceId: 's', serviceName, price: 100 })),
  subtotal: 300,
  discount: 0,
  tax: 0,
  totalAmount: 300,
  date,
  paymentMethod: 'bank-transfer',
  paymentStatus: 'partial',
  amountPaid: 100,
  whatsappSent: false,
});

describe('the profile of one mobile', () => {
  const appointments = [
    visit('ap-1', 'Priya', '98765', '2025-03-05', 500),
    visit('ap-2', 'Someone else', '98765', '', 200),
    visit('ap-3', 'Priya', '11111', '2025-01-01', 900),
  ];
  const bills = [bill('bill-1', 'Priya', '98765', '2025-03-05T20:00:00.000Z', []), bill('bill-2', 'Priya', '98765', '2025-02-01T09:00:00.000Z', ['Cut', 'Wash'])];

  it('gathers every name under the mobile, newest first, appointments before bills on one day', () => {
    const profile = customerProfile('98765', appointments, bills);
    expect(profile).toMatchObject({ visits: 2, spend: 1300, bills: 2, customerSince: '2025-02-01' });
    expect(profile.timeline.map((entry) => [entry.key, entry.title, entry.meta, entry.date])).toEqual([
      ['appt-ap-1', 'Facial', 'Asha', '2025-03-05'],
      ['bill-bill-1', 'Bill', 'BANK-TRANSFER', '2025-03-05'],
      ['bill-bill-2', 'Cut, Wash', 'BANK-TRANSFER', '2025-02-01'],
      ['appt-ap-2', 'Facial', 'Asha', ''],
    ]);
  });

  it('has nothing for an unknown mobile', () => {
    expect(customerProfile('00000', appointments, bills)).toEqual({ visits: 0, spend: 0, bills: 0, timeline: [] });
  });
});

describe('dates shown from date keys', () => {
  it('shows the key’s own day and month in this time zone', () => {
    expect(dayMonthYear('2025-03-01')).toBe('1 Mar 2025');
    expect(dayMonthYear('2025-12-31')).toBe('31 Dec 2025');
    expect(shortMonthYear('2026-01-01')).toBe('Jan 2026');
    expect(dayMonthYear(undefined)).toBe('—');
    expect(dayMonthYear('not a day')).toBe('—');
  });
});
