// @vitest-environment node
import { billFileName, previewBillNumber } from './billNumbers';

const bills = (...numbers: unknown[]) => numbers.map((billNumber, i) => ({ id: `bill-${i}`, billNumber }) as { id: string; billNumber: string });

describe('previewBillNumber', () => {
  it.each([
    ['the first bill of the year', [], '2025-06-30', 'VL', 'VL-2025-00001'],
    ['one after the highest of that year', bills('VL-2025-00041', 'VL-2025-00007', 'VL-2024-00090'), '2025-06-30', 'VL', 'VL-2025-00042'],
    ['another year has its own count', bills('VL-2025-00041', 'VL-2024-00090'), '2024-12-31', 'VL', 'VL-2024-00091'],
    ['numbers under an old prefix count', bills('AB-2025-00012'), '2025-01-01', 'VL', 'VL-2025-00013'],
    ['six digits after 99999', bills('VL-2025-99999'), '2025-01-01', 'VL', 'VL-2025-100000'],
    ['nine digits are read, ten are not', bills('VL-2025-000000120', 'VL-2025-0000000500'), '2025-01-01', 'VL', 'VL-2025-00121'],
    ['a missing number counts as none', bills(undefined, 42), '2025-01-01', 'VL', 'VL-2025-00001'],
    ['an empty date uses today', bills('VL-2026-00004'), '', 'VL', 'VL-2026-00005'],
    ['the prefix as stored', [], '2025-01-01', 'Salon ', 'Salon -2025-00001'],
  ])('%s', (_, list, date, prefix, expected) => {
    expect(previewBillNumber(list, date, prefix, '2026-01-02')).toBe(expected);
  });
});

describe('billFileName', () => {
  it.each([
    ['VL-2025-00042', 'VL-2025-00042.pdf'],
    ['../../etc/VL-2025-00001', '-..-etc-VL-2025-00001.pdf'],
    ['A/B\\C:D-2025-00001', 'A-B-C-D-2025-00001.pdf'],
    ['..', 'bill.pdf'],
    ['', 'bill.pdf'],
  ])('%s is saved as %s', (number, name) => {
    expect(billFileName(number)).toBe(name);
    expect(name).not.toMatch(/[\\/]/);
  });
});
