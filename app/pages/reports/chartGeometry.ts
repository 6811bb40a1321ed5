// Where the revenue chart puts its points, axis and labels, in drawing units.
import type { ChartPoint } from './widgetTypes';

export const CHART = {
  height: 260,
  top: 16,
  right: 16,
  bottom: 232,
  left: 48,
  axisStep: 5_000,
  minWidth: 280,
  initialWidth: 640,
  labelBaseline: 254,
} as const;

const PLOT_HEIGHT = CHART.bottom - CHART.top;

export interface ChartFigures {
  niceMax: number;
  ticks: number[];
  points: { x: number; y: number }[];
  step: number;
  total: number;
}

export function niceMaxOf(values: readonly number[]): number {
  // A loop, not Math.max(...values): a long custom range has more points than
  // a call may take arguments.
  let largest = 0;
  for (const value of values) if (value > largest) largest = value;
  const max = Math.ceil(largest / CHART.axisStep) * CHART.axisStep;
  return max === 0 ? CHART.axisStep : max;
}

export function chartFigures(data: readonly ChartPoint[], width: number): ChartFigures {
  const plotWidth = width - CHART.left - CHART.right;
  const step = data.length > 1 ? plotWidth / (data.length - 1) : 0;
  const niceMax = niceMaxOf(data.map((point) => point.value));
  const yOf = (value: number) => CHART.bottom - (value / niceMax) * PLOT_HEIGHT;
  return {
    niceMax,
    ticks: [0, 1, 2, 3, 4].map((k) => (niceMax * k) / 4),
    points: data.map((point, i) => ({ x: CHART.left + i * step, y: yOf(point.value) })),
    step,
    total: data.reduce((sum, point) => sum + point.value, 0),
  };
}

export function tickY(tick: number, niceMax: number): number {
  return CHART.bottom - (tick / niceMax) * PLOT_HEIGHT;
}

// The narrowest room one axis label takes.
const LABEL_ROOM = 44;

/** Every k-th point's label is drawn, counted from the first, so that labels never overlap. */
export function labelEvery(width: number, count = 0): number {
  const fixed = width < 420 ? 3 : width < 560 ? 2 : 1;
  const plotWidth = width - CHART.left - CHART.right;
  const fitting = Math.max(1, Math.floor(plotWidth / LABEL_ROOM));
  return Math.max(fixed, Math.ceil(count / fitting));
}

/** The point under a pointer at drawing x, held within the series. */
export function hoveredIndex(x: number, step: number, count: number): number {
  if (count === 0) return -1;
  const index = step > 0 ? Math.floor((x - CHART.left) / step + 0.5) : 0;
  return Math.min(count - 1, Math.max(0, index));
}
