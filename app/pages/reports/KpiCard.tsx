import { CalendarCheck, IndianRupee, Receipt, Users, type LucideIcon } from 'lucide-react';
import { cx } from '../../ui';
import type { KpiCardData, KpiIcon } from './widgetTypes';

export const KPI_ICONS: Record<KpiIcon, LucideIcon> = {
  revenue: IndianRupee,
  appointments: CalendarCheck,
  clients: Users,
  ticket: Receipt,
};

export function KpiCard({ data, inverted = false }: { data: KpiCardData; inverted?: boolean }) {
  const Icon = KPI_ICONS[data.icon];
  return (
    <div
      className={cx(
        'min-w-0 rounded-2xl p-5 transition-colors',
        inverted ? 'bg-text-primary' : 'border border-border bg-surface hover:border-border-strong',
      )}
    >
      <div className="flex items-start justify-between gap-2">
        <p
          className={cx(
            'text-[11px] font-medium uppercase tracking-wider',
            inverted ? 'text-brand-pale' : 'text-text-secondary',
          )}
        >
          {data.label}
        </p>
        <span
          aria-hidden="true"
          className={cx(
            'flex h-8 w-8 shrink-0 items-center justify-center rounded-lg',
            inverted ? 'bg-white/10 text-gold' : 'bg-gold-soft text-gold-bright',
          )}
        >
          <Icon size={16} />
        </span>
      </div>
      <p
        className={cx(
          // The figure steps down where four cards share a row, so a lakh figure stays whole.
          'tabular mt-3 truncate text-[36px] font-semibold leading-none lg:text-[28px] 2xl:text-[36px]',
          inverted ? 'text-brand-cream' : 'text-text-primary',
        )}
        title={data.value}
      >
        {data.value}
      </p>
    </div>
  );
}
