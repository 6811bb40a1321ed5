// @vitest-environment node
import { daysBefore, paymentFigures, splitByMode, type PaymentBill } from './paymentFigures';

let n = 0;
function bill(date: string, paymentMethod: PaymentBill['paymentMethod'], totalAmount: number, paymentStatus: PaymentBill['paymentStatus'] = 'paid'): PaymentBill {
  n += 1;
  const amountPaid = paymentStatus === 'pending' ? 0 : paymentStatus === 'partial' ? totalAmount / 2 : totalAmount;
  return { id: `bill-${n}`, date, paymentMethod, paymentStatus, totalAmount, amountPaid };
}

const TODAY = '2025-03-01';

describe('paymentFigures', () => {
  it('counts a bill of today switched to pending among today but adds nothing collected', () => {
    const figures = paymentFigures([bill(TODAY, 'cash', 500), bill(TODAY, 'upi', 300, 'pending')], TODAY);
    expect(figures.todaysBills).toHaveLength(2);
    expect(figures.collectedToday).toBe(500);
    expect(figures.dues).toHaveLength(1);
    expect(figures.pendingDues).toBe(300);
    expect(figures.weekCollections).toBe(500);
  });

  it('takes dues of any day, partial ones by what is still owed', () => {
    const figures = paymentFigures([bill('2024-01-10', 'card', 1000, 'partial'), bill('2024-01-11', 'cash', 99.9, 'pending')], TODAY);
    expect(figures.dues.map((b) => b.date)).toEqual(['2024-01-10', '2024-01-11']);
    expect(figures.pendingDues).toBe(599.9);
  });

  it.each([
    ['six days back, across the month end', '2025-02-23', true],
    ['seven days back', '2025-02-22', false],
    ['a day next week', '2025-03-08', true],
  ])('counts a bill in the week: %s', (_, date, counted) => {
    expect(paymentFigures([bill(date, 'cash', 100)], TODAY).weekCollections).toBe(counted ? 100 : 0);
  });

  it('splits all bills by mode when there is none today', () => {
    const figures = paymentFigures([bill('2025-02-01', 'cash', 100), bill('2025-02-02', 'upi', 300)], TODAY);
    expect(figures.collectedToday).toBe(0);
    expect(figures.split.map((s) => [s.method, s.share])).toEqual([
      ['upi', 75],
      ['cash', 25],
    ]);
  });

  it('lists later days first, one day in the order made', () => {
    const a = bill('2025-02-01', 'cash', 1);
    const b = bill('2025-02-03', 'cash', 1);
    const c = bill('2025-02-01', 'cash', 1);
    expect(paymentFigures([a, b, c], TODAY).list.map((x) => x.id)).toEqual([b.id, a.id, c.id]);
  });

  it('goes back across a year end', () => {
    expect(daysBefore('2025-01-03', 6)).toBe('2024-12-28');
  });
});

describe('splitByMode', () => {
  it('keeps the first seen of equal sums first and colours by place, repeating after four', () => {
    const split = splitByMode([
      bill(TODAY, 'card', 100),
      bill(TODAY, 'cash', 100),
      bill(TODAY, 'upi', 100),
      bill(TODAY, 'online', 50),
      bill(TODAY, 'other', 10),
    ]);
    expect(split.map((s) => s.method)).toEqual(['card', 'cash', 'upi', 'online', 'other']);
    expect(split[4]?.color).toBe(split[0]?.color);
    expect(split.map((s) => s.share)).toEqual([28, 28, 28, 14, 3]);
  });

  it.each([
    ['thirds', [100, 100, 100], [33, 33, 33]],
    ['nothing collected', [0, 0], [0, 0]],
  ])('shares of %s', (_, amounts, shares) => {
    const methods = ['cash', 'upi', 'card'] as const;
    const bills = amounts.map((amount, i) => bill(TODAY, methods[i] ?? 'cash', amount));
    expect(splitByMode(bills).map((s) => s.share)).toEqual(shares);
  });
});
