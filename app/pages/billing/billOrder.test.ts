// @vitest-environment node
import { newestFirst } from './billOrder';

const bills = (...dates: unknown[]) => dates.map((date, i) => ({ id: `b${i + 1}`, date }) as { id: string; date: string });
const ids = (list: readonly { id: string }[]) => list.map((bill) => bill.id).join(' ');

describe('newestFirst', () => {
  it.each([
    ['a list in day order, days of several bills', ['2025-01-01', '2025-01-02', '2025-01-02', '2025-01-03'], 'b4 b2 b3 b1'],
    ['a list out of order', ['2025-01-02', '2025-01-01', '2025-01-03', '2025-01-02'], 'b3 b1 b4 b2'],
    ['one day only', ['2025-01-01', '2025-01-01', '2025-01-01'], 'b1 b2 b3'],
    ['a day written with its time sorts by the whole text', ['2025-01-01T09:00', '2025-01-01T18:00', '2025-01-01'], 'b2 b1 b3'],
    ['a bill without a date goes last', [undefined, '2025-01-01', undefined], 'b2 b1 b3'],
    ['no bills', [], ''],
  ])('%s', (_, dates, expected) => {
    const list = bills(...dates);
    const before = ids(list);
    expect(ids(newestFirst(list))).toBe(expected);
    // The list itself keeps its order.
    expect(ids(list)).toBe(before);
  });
});
