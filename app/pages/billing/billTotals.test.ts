// @vitest-environment node
import { billTotals, canCollect } from './billTotals';
import { toPaise } from './money';

const items = (...prices: number[]) => prices.map((price) => ({ price }));

describe('billTotals', () => {
  it.each([
    // why, prices, discount, tax %, subtotal, discount, tax, payable
    ['18% on 999 rounds 179.82 up', [999], 0, 18, 999, 0, 180, 1179],
    ['a half rupee of tax rounds up', [250], 0, 5, 250, 0, 13, 263],
    ['a flat discount comes off before tax', [1000, 500], 200, 10, 1500, 200, 130, 1430],
    ['a discount with paise', [1000], 99.5, 0, 1000, 99.5, 0, 900.5],
    ['text that is no number is no discount', [500], Number.NaN, 0, 500, 0, 0, 500],
    ['an empty discount is none', [500], null, 0, 500, 0, 0, 500],
    ['a negative discount is none', [500], -50, 0, 500, 0, 0, 500],
    ['a discount above the subtotal is cut to it', [300], 1000, 18, 300, 300, 0, 0],
    ['fractional prices add up to the paisa', [99.9, 0.2], 0, 0, 100.1, 0, 0, 100.1],
    ['prices beyond paise round to the paisa', [10.005, 0.004], 0, 0, 10.01, 0, 0, 10.01],
    ['a fractional tax rate', [1234.56], 0, 2.5, 1234.56, 0, 31, 1265.56],
    ['no items', [], 0, 18, 0, 0, 0, 0],
  ])('%s', (_, prices, entry, percent, subtotal, discount, tax, payable) => {
    const totals = billTotals(items(...prices), entry, percent);
    expect([totals.subtotal, totals.discount, totals.tax, totals.payable]).toEqual([subtotal, discount, tax, payable]);
  });

  it('treats a tax rate that is no number as 0', () => {
    expect(billTotals(items(100), 0, Number.NaN).tax).toBe(0);
  });

  it.each([
    ['parts that add up exactly', [500, 679], 1179, true],
    ['one paisa short', [500, 678.99], 1179, false],
    ['fractional parts that add up only in paise', [99.9, 0.2], 100.1, true],
    ['more than payable', [600, 600], 1179, false],
    ['no parts for nothing payable', [], 0, true],
  ])('split payment: %s', (_, amounts, payable, balanced) => {
    const totals = billTotals(items(payable), 0, 0, amounts.map((amount) => ({ amount })));
    expect(totals.balanced).toBe(balanced);
  });
});

describe('canCollect', () => {
  const ready = { customerName: 'Asha', mobile: '98765 43210', items: [{ price: 500 }], date: '2025-06-30', splitOn: false, splitParts: [{ amount: 500 }] };
  it.each([
    ['a complete bill', {}, true, true],
    ['a blank name', { customerName: '   ' }, true, false],
    ['a blank mobile', { mobile: ' ' }, true, false],
    ['no line items', { items: [] }, true, false],
    ['no date', { date: '' }, true, false],
    ['a split that does not add up', { splitOn: true }, false, false],
    ['a split that adds up', { splitOn: true }, true, true],
    ['an unbalanced split that is switched off', { splitOn: false }, false, true],
    ['a price field that holds no number', { items: [{ price: Number.NaN }] }, true, false],
    ['a part that holds no number', { splitOn: true, splitParts: [{ amount: Number.NaN }] }, true, false],
    ['a part that holds no number while split is off', { splitParts: [{ amount: Number.NaN }] }, true, true],
    ['a price below 0', { items: [{ price: 500 }, { price: -100 }] }, true, false],
    ['a part below 0 in a split that adds up', { splitOn: true, splitParts: [{ amount: -100 }, { amount: 600 }] }, true, false],
    ['a price of 0', { items: [{ price: 0 }] }, true, true],
  ])('%s', (_, change, balanced, expected) => {
    expect(canCollect({ ...ready, ...change }, { balanced })).toBe(expected);
  });
});

describe('toPaise', () => {
  it.each([
    [1.005, 101],
    [0.1 + 0.2, 30],
    [-2.5, -250],
    [590, 59000],
    [-0, 0],
    [1e15, 1e17],
    [1e-7, 0],
    [Number.POSITIVE_INFINITY, 0],
  ])('%s rupees are %s paise', (rupees, paise) => {
    expect(toPaise(rupees)).toBe(paise);
  });
});
