// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { localMidnight } from './days';
import { appointment, bill } from './fixtures';
import { revenueCsvFileName, revenueCsvText } from './revenueCsv';
import { buildRevenueReport } from './revenueReport';

const HEADER = '"Type","Date","Name","Amount","Payment Method","Payment Status"';

describe('the revenue report CSV', () => {
  it('writes appointments, then bills, every field quoted', () => {
    const report = buildRevenueReport(
      [
        appointment({ date: '2026-12-09', clientName: 'Asha "Ash" Rao', price: 1499.5, paymentMethod: 'upi', paymentStatus: 'paid' }),
        appointment({ date: '2026-12-10', clientName: 'Rao, Meena\nsecond line', price: 2_000 }),
      ],
      [
        bill({ date: '2026-12-09T18:45:00.000Z', customerName: 'Kiran', totalAmount: 125_000, paymentMethod: 'bank-transfer', paymentStatus: 'partial' }),
      ],
      [],
      localMidnight('2026-12-08'),
      localMidnight('2026-12-14'),
    );
    expect(revenueCsvText(report)).toBe(
      [
        HEADER,
        '"Appointment","2026-12-09","Asha ""Ash"" Rao","1499.5","upi","paid"',
        '"Appointment","2026-12-10","Rao, Meena\nsecond line","2000","",""',
        '"Bill","2026-12-09","Kiran","125000","bank-transfer","partial"',
      ].join('\n'),
    );
  });

  it.each([
    ['=HYPERLINK("x")', `"'=HYPERLINK(""x"")"`],
    ['+91 98765', `"'+91 98765"`],
    ['-2+3', `"'-2+3"`],
    ['@SUM(A1)', `"'@SUM(A1)"`],
    ['\tTab', `"'\tTab"`],
    ['\rReturn', `"'\rReturn"`],
    ['Meena - Rao', '"Meena - Rao"'],
  ])('a name %j is written %s', (name, written) => {
    const report = buildRevenueReport([appointment({ date: '2026-12-09', clientName: name })], [], [], localMidnight('2026-12-09'), localMidnight('2026-12-09'));
    expect(revenueCsvText(report).split('\n')[1]).toBe(`"Appointment","2026-12-09",${written},"500","",""`);
  });

  it('gives an empty period the header alone, named after its days', () => {
    const report = buildRevenueReport([], [], [], localMidnight('2026-12-10'), localMidnight('2026-12-05'));
    expect(revenueCsvText(report)).toBe(HEADER);
    expect(revenueCsvFileName('2026-12-10', '2026-12-05')).toBe('revenue-report-2026-12-10-to-2026-12-05.csv');
  });
});
