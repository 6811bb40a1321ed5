// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { chartFigures, hoveredIndex, labelEvery, niceMaxOf } from './chartGeometry';
import { formatRupeesCompact } from './compactRupees';
import { barPercent } from './StaffPerformanceCard';

describe('formatRupeesCompact', () => {
  it.each([
    [0, '₹0'],
    [999, '₹999'],
    [999.96, '₹1T'],
    [1_150, '₹1.2T'],
    [1_250, '₹1.3T'],
    [3_750, '₹3.8T'],
    [5_000, '₹5T'],
    [12_500, '₹12.5T'],
    [99_999, '₹1L'],
    [250_000, '₹2.5L'],
    [9_999_999, '₹1Cr'],
    [12_500_000, '₹1.3Cr'],
    [-1_250, '₹-1.3T'],
  ])('%d is %s', (amount, text) => expect(formatRupeesCompact(amount)).toBe(text));
});

describe('chart figures', () => {
  it.each([
    [[0, 0], 5_000],
    [[1, 0], 5_000],
    [[4_999], 5_000],
    [[5_000], 5_000],
    [[5_001], 10_000],
    [[12_345, 3], 15_000],
  ])('the axis of %j reaches %d', (values, max) => expect(niceMaxOf(values)).toBe(max));

  it('takes the axis of a series longer than a call takes arguments', () => {
    const values = Array.from({ length: 400_000 }, (_, i) => (i === 250_000 ? 7_000 : 1));
    expect(niceMaxOf(values)).toBe(10_000);
  });

  it('puts two points at the plot edges, zero on the bottom and the maximum on the top', () => {
    const figures = chartFigures(
      [
        { date: '2026-12-13', label: 'Sun', value: 0 },
        { date: '2026-12-14', label: 'Mon', value: 10_000 },
      ],
      640,
    );
    expect(figures.points).toEqual([
      { x: 48, y: 232 },
      { x: 624, y: 16 },
    ]);
    expect(figures.ticks).toEqual([0, 2_500, 5_000, 7_500, 10_000]);
    expect(figures.total).toBe(10_000);
  });

  it('labels every third day below 420, every second below 560', () => {
    expect([400, 419, 420, 559, 560, 900].map(labelEvery)).toEqual([3, 3, 2, 2, 1, 1]);
  });

  it('holds the hovered point within the series', () => {
    const step = (640 - 64) / 13;
    expect(hoveredIndex(10, step, 14)).toBe(0);
    expect(hoveredIndex(48 + step * 0.5, step, 14)).toBe(1);
    expect(hoveredIndex(48 + step * 0.49, step, 14)).toBe(0);
    expect(hoveredIndex(900, step, 14)).toBe(13);
  });

  it('draws staff bars against the busiest, never below 6 per cent', () => {
    expect([10, 5, 0].map((n) => barPercent(n, 10))).toEqual([100, 50, 6]);
    expect([0, 0].map((n) => barPercent(n, 0))).toEqual([6, 6]);
  });
});
