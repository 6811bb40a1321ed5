// @vitest-environment node
import { formatExpenseDay } from './expenseDay';
import { expenseFromForm, isExpenseFormValid, newExpenseForm, type ExpenseFormValues } from './expenseForm';
import { expenseTotal, newestDayFirst, totalsByCategory } from './totals';
import type { Expense } from './types';

// Node reads TZ afresh whenever it is assigned.
declare const process: { env: Record<string, string | undefined> };

function inZone(zone: string) {
  let saved: string | undefined;
  beforeAll(() => {
    saved = process.env.TZ;
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });
}

const expense = (id: string, fields: Partial<Expense>): Expense => ({
  id,
  amount: 100,
  date: '2025-03-05',
  category: 'Products',
  details: 'Towels',
  ...fields,
});

describe('the expense form', () => {
  const valid: ExpenseFormValues = { amount: 1500, date: '2025-03-05', category: 'Rent', details: 'Salon rent', paidBy: '', notes: '' };

  it.each<[string, Partial<ExpenseFormValues>, boolean]>([
    ['complete', {}, true],
    ['an amount of 0.01', { amount: 0.01 }, true],
    ['an empty amount', { amount: null }, false],
    ['an amount of 0', { amount: 0 }, false],
    ['a negative amount', { amount: -5 }, false],
    ['an amount that is no number', { amount: Number.NaN }, false],
    ['details of blanks', { details: '   ' }, false],
    ['no date', { date: '' }, false],
  ])('is %s: valid %s', (_, change, ok) => {
    expect(isExpenseFormValid({ ...valid, ...change })).toBe(ok);
    expect(expenseFromForm({ ...valid, ...change }) !== undefined).toBe(ok);
  });

  it('stores the amount unrounded, trims the texts and leaves blank optional ones out', () => {
    expect(expenseFromForm({ ...valid, amount: 1500.5, details: ' Salon rent ', paidBy: '  ', notes: '' })).toStrictEqual({
      amount: 1500.5,
      date: '2025-03-05',
      category: 'Rent',
      details: 'Salon rent',
    });
    expect(expenseFromForm({ ...valid, paidBy: ' Asha ', notes: ' March ' })).toMatchObject({ paidBy: 'Asha', notes: 'March' });
  });

  // A new expense is dated on the salon's own calendar day, also where that is not the UTC day.
  describe.each(['Asia/Kolkata', 'America/New_York'])('in %s', (zone) => {
    inZone(zone);

    it.each([
      ['00:30 on 2 March', () => new Date(2026, 2, 2, 0, 30), '2026-03-02'],
      ['23:30 on 2 March', () => new Date(2026, 2, 2, 23, 30), '2026-03-02'],
    ])('is dated on the local day it is added at %s, whenever its form was made', (_, localTime, day) => {
      vi.useFakeTimers({ toFake: ['Date'] });
      vi.setSystemTime(new Date(2026, 2, 1, 23, 59));
      const form = { ...newExpenseForm(), amount: 250, details: 'Towels' };
      vi.setSystemTime(localTime());
      expect(expenseFromForm(form)?.date).toBe(day);
      // A day the user set stays.
      expect(expenseFromForm({ ...form, date: '2026-02-27' })?.date).toBe('2026-02-27');
    });
  });
});

describe('expense totals', () => {
  it('totals every expense of every month', () => {
    const rows = [
      expense('exp-1', { amount: 1234000, date: '2025-01-31' }),
      expense('exp-2', { amount: 500, date: '2025-02-01' }),
      expense('exp-3', { amount: 67, date: '2026-12-31' }),
    ];
    expect(expenseTotal(rows)).toBe(1234567);
    expect(expenseTotal([])).toBe(0);
  });

  it('sums by category, largest first, ties in the order of first appearance', () => {
    const rows = [
      expense('exp-1', { category: 'Water', amount: 200, date: '2025-01-03' }),
      expense('exp-2', { category: 'Rent', amount: 1000, date: '2025-02-01' }),
      expense('exp-3', { category: 'Salary', amount: 150, date: '2025-02-09' }),
      expense('exp-4', { category: 'Salary', amount: 50, date: '2025-03-01' }),
      expense('exp-5', { category: 'Rent', amount: 1000, date: '2025-03-01' }),
    ];
    expect(totalsByCategory(rows)).toEqual([
      { category: 'Rent', total: 2000, share: 1 },
      { category: 'Water', total: 200, share: 0.1 },
      { category: 'Salary', total: 200, share: 0.1 },
    ]);
  });

  it('scales against 1 when the largest total is below 1, and counts an unusable amount as nothing', () => {
    expect(totalsByCategory([expense('exp-1', { amount: 0.5 })])).toEqual([{ category: 'Products', total: 0.5, share: 0.5 }]);
    const broken = [expense('exp-1', { amount: Number.NaN }), expense('exp-2', { amount: 40 })];
    expect(expenseTotal(broken)).toBe(40);
    expect(totalsByCategory(broken)).toEqual([{ category: 'Products', total: 40, share: 1 }]);
  });

  it('lists the newest day first and keeps the order of creation within a day', () => {
    const rows = [expense('exp-1', { date: '2025-03-05' }), expense('exp-2', { date: '2025-03-07' }), expense('exp-3', { date: '2025-03-05' })];
    expect(newestDayFirst(rows).map((row) => row.id)).toEqual(['exp-2', 'exp-1', 'exp-3']);
  });
});

describe('formatExpenseDay', () => {
  describe.each(['America/Los_Angeles', 'Asia/Kolkata'])('in %s', (zone) => {
    inZone(zone);
    it.each([
      ['2025-03-05', '5 Mar 2025'],
      ['2024-12-31', '31 Dec 2024'],
      ['2024-02-29', '29 Feb 2024'],
      ['2025-02-30', '2025-02-30'],
      ['yesterday', 'yesterday'],
    ])('shows %s as %s', (key, shown) => {
      expect(formatExpenseDay(key)).toBe(shown);
    });
  });
});
