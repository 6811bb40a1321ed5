import { useEffect, useMemo, useRef, useState, type PointerEvent } from 'react';
import { formatRupees } from '../../shell/money';
import { figureOr } from '../../ui';
import { dayShortMonth } from '../bookings/bookingDates';
import { CHART, chartFigures, hoveredIndex, labelEvery, tickY } from './chartGeometry';
import { formatRupeesCompact } from './compactRupees';
import { pointDayKey } from './days';
import type { ChartPoint } from './widgetTypes';

export interface RevenueTrendChartProps {
  data: readonly ChartPoint[];
  periodLabel?: string;
  /** A table of the series has not been read yet: the frame shows without a line. */
  pending?: boolean;
}

function useHolderWidth() {
  const holder = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState<number>(CHART.initialWidth);
  useEffect(() => {
    const element = holder.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver((entries) => {
      const measured = entries[0]?.contentRect.width ?? 0;
      if (measured > 0) setWidth(Math.max(CHART.minWidth, measured));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return { holder, width };
}

export function RevenueTrendChart({ data, periodLabel = 'last 14 days', pending = false }: RevenueTrendChartProps) {
  const { holder, width } = useHolderWidth();
  const [hovered, setHovered] = useState<number | null>(null);
  const figures = useMemo(() => chartFigures(data, width), [data, width]);
  const every = labelEvery(width, data.length);
  const last = pending ? undefined : figures.points.at(-1);
  const lastPoint = data.at(-1);
  const active = !pending && hovered !== null && hovered < data.length ? hovered : null;
  const activeAt = active === null ? undefined : figures.points[active];
  const activePoint = active === null ? undefined : data[active];

  const onMove = (event: PointerEvent<SVGSVGElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    if (box.width <= 0) return;
    const x = (event.clientX - box.left) * (width / box.width);
    setHovered(hoveredIndex(x, figures.step, data.length));
  };

  const line = figures.points.map((p) => `${p.x},${p.y}`).join(' ');
  const area =
    !pending && figures.points.length > 0 && last && figures.points[0]
      ? `${line} ${last.x},${CHART.bottom} ${figures.points[0].x},${CHART.bottom}`
      : '';
  const imageName =
    periodLabel === 'last 14 days' ? 'Revenue over the last 14 days' : `Revenue over ${periodLabel}`;

  return (
    <section aria-label="Revenue trend" aria-busy={pending || undefined} className="min-w-0 rounded-2xl border border-border bg-surface p-5">
      <h3 className="text-sm font-semibold text-text-secondary">Revenue trend</h3>
      <p className="mt-1 flex flex-wrap items-baseline gap-2">
        <span className="tabular text-2xl font-semibold text-text-primary">{figureOr(!pending, formatRupees(figures.total))}</span>
        <span className="text-xs text-text-muted">{periodLabel}</span>
      </p>
      <div ref={holder} className="relative mt-4 w-full">
        {activeAt && activePoint && (
          <div
            className="pointer-events-none absolute bottom-full z-10 -translate-x-1/2 whitespace-nowrap rounded-lg border border-border bg-surface px-2.5 py-1.5 text-xs shadow-sm"
            style={{ left: `${(activeAt.x / width) * 100}%` }}
          >
            <p className="text-text-muted">{activePoint.title ?? dayShortMonth(pointDayKey(activePoint.date))}</p>
            <p className="tabular font-semibold text-text-primary">{formatRupees(activePoint.value)}</p>
          </div>
        )}
        <svg
          role="img"
          aria-label={imageName}
          viewBox={`0 0 ${width} ${CHART.height}`}
          className="block h-auto w-full touch-none select-none overflow-visible"
          onPointerMove={onMove}
          onPointerLeave={() => setHovered(null)}
        >
          {figures.ticks.map((tick) => {
            const y = tickY(tick, figures.niceMax);
            return (
              <g key={tick}>
                <line x1={CHART.left} x2={width - CHART.right} y1={y} y2={y} stroke="var(--color-gridline)" strokeWidth={1} />
                <text x={CHART.left - 10} y={y + 4} textAnchor="end" fontSize={11} fill="var(--color-text-muted)">
                  {pending ? '' : formatRupeesCompact(tick)}
                </text>
              </g>
            );
          })}
          {area && <polygon points={area} fill="var(--color-gold)" fillOpacity={0.1} />}
          <polyline
            points={pending ? '' : line}
            fill="none"
            stroke="var(--color-gold-bright)"
            strokeWidth={2}
            strokeLinecap="round"
            strokeLinejoin="round"
          />
          {data.map((point, i) =>
            i % every === 0 ? (
              <text
                key={point.date}
                x={figures.points[i]?.x}
                y={CHART.labelBaseline}
                textAnchor="middle"
                fontSize={11}
                fill="var(--color-text-muted)"
              >
                {point.label}
              </text>
            ) : null,
          )}
          {last && lastPoint && (
            <g>
              <circle cx={last.x} cy={last.y} r={4} fill="var(--color-gold-bright)" stroke="var(--color-surface)" strokeWidth={2} />
              <text x={last.x} y={last.y - 12} textAnchor="end" fontSize={12} fontWeight={600} fill="var(--color-text-primary)">
                {formatRupeesCompact(lastPoint.value)}
              </text>
            </g>
          )}
          {activeAt && (
            <g>
              <line x1={activeAt.x} x2={activeAt.x} y1={CHART.top} y2={CHART.bottom} stroke="var(--color-border-strong)" strokeWidth={1} />
              <circle cx={activeAt.x} cy={activeAt.y} r={5} fill="var(--color-gold-bright)" stroke="var(--color-surface)" strokeWidth={2} />
            </g>
          )}
        </svg>
      </div>
    </section>
  );
}
