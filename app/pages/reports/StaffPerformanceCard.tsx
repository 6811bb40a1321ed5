import { Avatar, figureOr } from '../../ui';
import type { StaffPerformanceRow } from './widgetTypes';

/** The bar's share of the track: proportional to the busiest, never below 6 %. */
export function barPercent(bookings: number, largest: number): number {
  if (largest <= 0) return 6;
  return Math.max(6, (bookings / largest) * 100);
}

/** `pending`: the appointments have not been read yet, so no count is shown. */
export function StaffPerformanceCard({ data, pending = false }: { data: readonly StaffPerformanceRow[]; pending?: boolean }) {
  const largest = Math.max(0, ...data.map((row) => row.bookings));
  return (
    <section aria-label="Staff performance" aria-busy={pending || undefined} className="min-w-0 rounded-2xl border border-border bg-surface p-5">
      <h3 className="text-sm font-semibold text-text-secondary">Staff performance</h3>
      <p className="mt-0.5 text-xs text-text-muted">Bookings handled today</p>
      <ul className="mt-4 flex flex-col gap-4">
        {data.map((row) => (
          <li key={row.id} className="flex items-center gap-3">
            <Avatar name={row.name} size="sm" />
            <div className="min-w-0 flex-1">
              <div className="flex items-baseline justify-between gap-2 text-sm">
                <span className="truncate font-medium text-text-primary">{row.name}</span>
                <span className="tabular shrink-0 font-semibold text-text-primary">{figureOr(!pending, String(row.bookings))}</span>
              </div>
              <div className="mt-1.5 h-1.5 w-full overflow-hidden rounded-full bg-overlay">
                <div
                  className="h-full rounded-full bg-gold-bright"
                  style={{ width: pending ? 0 : `${barPercent(row.bookings, largest)}%` }}
                />
              </div>
              <p className="mt-1 truncate text-xs text-text-muted">
                {row.role} · {figureOr(!pending, `${row.utilization}%`)} utilized
              </p>
            </div>
          </li>
        ))}
      </ul>
    </section>
  );
}
