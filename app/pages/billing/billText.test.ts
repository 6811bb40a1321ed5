// @vitest-environment node
import { shortDay, numericDay } from './billDates';
import { billWhatsAppText } from './billText';
import { sampleBill } from './fixtures';

describe('bill days', () => {
  const zone = process.env.TZ;
  beforeAll(() => {
    // West of UTC a date key read as local midnight would fall on the day before.
    process.env.TZ = 'America/New_York';
  });
  afterAll(() => {
    process.env.TZ = zone;
  });

  it.each([
    ['2025-03-07', '7/3/2025', '7 Mar 2025'],
    ['2025-06-30', '30/6/2025', '30 Jun 2025'],
    ['2025-01-01', '1/1/2025', '1 Jan 2025'],
    ['not a day', 'not a day', 'not a day'],
  ])('%s reads %s and %s', (key, numeric, short) => {
    expect(new Date(2025, 0, 1).getTimezoneOffset()).toBeGreaterThan(0);
    expect(numericDay(key)).toBe(numeric);
    expect(shortDay(key)).toBe(short);
  });
});

describe('billWhatsAppText', () => {
  it('writes the bill line by line', () => {
    const bill = sampleBill({ discount: 100, tax: 18, date: '2025-06-30', paymentMethod: 'other' });
    expect(billWhatsAppText('Willow & Wax', bill)).toBe(
      [
        'Bill VL-2025-00042 from Willow & Wax',
        '• Haircut — ₹1,250',
        '• Head massage — ₹1,23,456.5',
        '',
        'Subtotal: ₹1,24,706.5',
        'Discount: -₹100',
        'Tax: +₹18',
        'Total: ₹1,24,706.5',
        'Date: 30/6/2025',
        'Payment: OTHER (paid)',
        '',
        'Thank you for visiting Willow & Wax!',
      ].join('\n'),
    );
  });
});
