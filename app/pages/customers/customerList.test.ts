// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Appointment, Bill, Customer } from '../../data/rows';
import { averageSpend, buildCustomerRows, filterCustomerRows, matchesSegment, segmentCounts, type CustomerRow } from './customerList';

const record = (id: string, name: string, mobile: string, extra: Partial<Customer> = {}): Customer => ({
  id,
  name,
  mobile,
  createdAt: '2025-01-01T00:00:00.000Z',
  ...extra,
});
const visit = (id: string, clientName: string, mobile: string, date: string, price: number, extra: Partial<Appointment> = {}): Appointment => ({
  id,
  clientName,
  mobile,
  service: 'Haircut',
  stylist: 'Asha',
  date,
  time: '10:00 AM',
  durationMinutes: 30,
  price,
  status: 'confirmed',
  ...extra,
});
const bill = (id: string, customerName: string, mobile: string, date: string, totalAmount: number): Bill => ({
  id,
  billNumber: id,
  customerName,
  mobile,
  items: [],
  subtotal: totalAmount,
  discount: 0,
  tax: 0,
  totalAmount,
  date,
  paymentMethod: 'cash',
  paymentStatus: 'paid',
  amountPaid: totalAmount,
  whatsappSent: false,
});

describe('the merged customer list', () => {
  it('merges a record with appointments and bills under the same name and mobile', () => {
    const rows = buildCustomerRows(
      [record('cust-1', 'Priya Sharma', '98765 43210', { district: 'Pune' })],
      [
        visit('ap-1', '  priya SHARMA ', '98765 43210', '2025-03-01', 500, { status: 'cancelled' }),
        visit('ap-2', 'Priya Sharma', '98765 43210', '2025-04-10', 700, { status: 'no-show' }),
      ],
      [bill('bill-1', 'PRIYA SHARMA', '98765 43210', '2025-05-02T10:00:00.000Z', 1200)],
    );
    expect(rows).toEqual([
      { recordId: 'cust-1', name: 'Priya Sharma', mobile: '98765 43210', district: 'Pune', visits: 2, totalSpend: 2400, lastVisit: '2025-05-02', customerId: 'CUST-0001' },
    ]);
  });

  it('keeps apart what differs in mobile, as stored, or has none', () => {
    const rows = buildCustomerRows(
      [],
      [
        visit('ap-1', 'Asha', '9876543210', '2025-01-01', 100),
        visit('ap-2', 'Asha', '98765 43210', '2025-01-02', 100),
        visit('ap-3', 'Asha', '', '2025-01-03', 100, { village: 'Wadi' }),
        visit('ap-4', 'Meena', '9876543210', '2025-01-04', 100),
      ],
      [],
    );
    expect(rows.map((row) => [row.name, row.mobile, row.village])).toEqual([
      ['Asha', '9876543210', undefined],
      ['Asha', '98765 43210', undefined],
      ['Asha', undefined, 'Wadi'],
      ['Meena', '9876543210', undefined],
    ]);
  });

  it('makes rows from bills alone, also after their record was deleted', () => {
    const [row] = buildCustomerRows([], [], [bill('bill-1', 'Ravi', '9000000001', '2025-02-03T18:00:00.000Z', 900)]);
    expect(row).toEqual({ name: 'Ravi', mobile: '9000000001', visits: 0, totalSpend: 900, lastVisit: '2025-02-03', customerId: 'CUST-0001' });
    expect(matchesSegment(row!, 'new', averageSpend([row!]))).toBe(true);
  });

  it('takes the latest day, a future booking included, and a record alone has none', () => {
    const rows = buildCustomerRows(
      [record('cust-1', 'Zara', '1'), record('cust-2', 'Anil', '2')],
      [visit('ap-1', 'Anil', '2', '2099-12-31', 0), visit('ap-2', 'Anil', '2', '', 0)],
      [bill('bill-1', 'Anil', '2', '2025-06-01T00:00:00.000Z', 0)],
    );
    expect(rows.map((row) => [row.name, row.lastVisit, row.visits])).toEqual([
      ['Anil', '2099-12-31', 2],
      ['Zara', undefined, 0],
    ]);
  });

  it('shows two records of one key as one row with the later record', () => {
    const rows = buildCustomerRows([record('cust-1', 'Kiran', '5', { village: 'Old' }), record('cust-2', 'kiran ', '5')], [], []);
    expect(rows).toEqual([{ recordId: 'cust-2', name: 'kiran ', mobile: '5', visits: 0, totalSpend: 0, customerId: 'CUST-0001' }]);
  });

  it('orders by name with the locale, equal names by first appearance, and numbers past four digits', () => {
    const rows = buildCustomerRows(
      [record('cust-1', 'bela', '1')],
      [visit('ap-1', 'Bela', '2', '', 0), visit('ap-2', 'Ádi', '3', '', 0)],
      [bill('bill-1', 'Chand', '4', '', 0)],
    );
    expect(rows.map((row) => `${row.customerId} ${row.name} ${row.mobile}`)).toEqual([
      'CUST-0001 Ádi 3',
      'CUST-0002 bela 1',
      'CUST-0003 Bela 2',
      'CUST-0004 Chand 4',
    ]);
    const many = buildCustomerRows(Array.from({ length: 10_000 }, (_, i) => record(`cust-${i}`, 'Same', String(i))), [], []);
    expect(many.at(-1)?.customerId).toBe('CUST-10000');
  });
});

describe('segments', () => {
  const row = (visits: number, totalSpend: number): CustomerRow => ({ name: 'X', visits, totalSpend, customerId: 'CUST-0001' });
  it.each([
    ['no visit is new', row(0, 0), 100, { new: true, returning: false }],
    ['one visit is new', row(1, 0), 100, { new: true, returning: false }],
    ['two visits return', row(2, 0), 100, { new: false, returning: true }],
    ['exactly 1.5 times the average is high-value', row(0, 150), 100, { 'high-value': true }],
    ['just under is not', row(0, 149.99), 100, { 'high-value': false }],
    ['an average of 0 has none', row(0, 0), 0, { 'high-value': false }],
  ] as const)('%s', (_, customer, average, expected) => {
    for (const [segment, belongs] of Object.entries(expected)) {
      expect(matchesSegment(customer, segment as 'new', average)).toBe(belongs);
    }
  });

  it('counts the whole list: spends 150 and 50 make one high-value row, a single row never', () => {
    expect(segmentCounts([row(3, 150), row(0, 50)])).toEqual({ all: 2, new: 1, returning: 1, 'high-value': 1 });
    expect(segmentCounts([row(0, 500)])['high-value']).toBe(0);
    expect(averageSpend([])).toBe(0);
  });
});

describe('search', () => {
  const rows: CustomerRow[] = [
    { name: 'Priya Sharma', mobile: '98765 43210', visits: 0, totalSpend: 0, customerId: 'CUST-0001' },
    { name: 'Ravi', mobile: '9876543210', visits: 0, totalSpend: 0, customerId: 'CUST-0002' },
    { name: 'No Phone', visits: 0, totalSpend: 0, customerId: 'CUST-0003' },
  ];
  it.each([
    ['   ', ['CUST-0001', 'CUST-0002', 'CUST-0003']],
    ['PRIYA', ['CUST-0001']],
    [' 43210', ['CUST-0001']],
    ['43210', ['CUST-0001', 'CUST-0002']],
    ['cust-0003', ['CUST-0003']],
    ['zzz', []],
  ])('"%s"', (search, expected) => {
    expect(filterCustomerRows(rows, search, 'all').map((row) => row.customerId)).toEqual(expected);
  });
});
