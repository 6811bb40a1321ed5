import { Pencil, Scissors, Trash2 } from 'lucide-react';
import type { Service } from '../../data/rows';
import { formatRupees } from '../../shell/money';
import { cx, FOCUS_RING, IconButton } from '../../ui';
import { isServiceEnabled, showsOfferPrice } from './services';

export interface ServiceCardProps {
  service: Service;
  onEdit: () => void;
  onToggle: () => void;
  onDelete: () => void;
}

export function ServiceCard({ service, onEdit, onToggle, onDelete }: ServiceCardProps) {
  const enabled = isServiceEnabled(service);
  return (
    <article
      aria-label={service.name}
      className={cx('flex min-w-0 flex-col gap-3 rounded-2xl border border-border bg-surface p-4', !enabled && 'opacity-50')}
    >
      <div className="flex items-start gap-3">
        <span aria-hidden="true" className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-gold-soft">
          <Scissors size={16} className="text-gold-bright" />
        </span>
        <h3 className="min-w-0 flex-1 break-words pt-1.5 text-sm font-semibold text-text-primary">{service.name}</h3>
        <div className="-mr-1 -mt-1 flex shrink-0">
          <IconButton label={`Edit ${service.name}`} icon={Pencil} size="sm" onClick={onEdit} />
          <IconButton label={`Delete ${service.name}`} icon={Trash2} size="sm" onClick={onDelete} className="hover:text-critical" />
        </div>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <span className="max-w-full truncate rounded-full bg-good-soft px-2.5 py-0.5 text-[11px] font-semibold uppercase tracking-wide text-good">
          {service.category}
        </span>
        <button
          type="button"
          onClick={onToggle}
          className={cx(
            'rounded-full px-2.5 py-0.5 text-[11px] font-semibold',
            enabled ? 'bg-good-soft text-good' : 'bg-overlay text-text-muted',
            FOCUS_RING,
          )}
        >
          {enabled ? 'Enabled' : 'Disabled'}
        </button>
      </div>
      {service.description && <p className="text-xs text-text-muted [overflow-wrap:anywhere]">{service.description}</p>}
      <div className="mt-auto flex items-end justify-between gap-2 border-t border-border pt-3">
        {showsOfferPrice(service) ? (
          <p className="tabular flex min-w-0 flex-wrap items-baseline gap-2">
            <span className="text-lg font-semibold text-gold-bright">{formatRupees(service.offerPrice ?? 0)}</span>
            <s className="text-xs text-text-muted">{formatRupees(service.price)}</s>
          </p>
        ) : (
          <p className="tabular text-lg font-semibold text-text-primary">{formatRupees(service.price)}</p>
        )}
        <p className="tabular shrink-0 text-xs text-text-muted">{`${service.durationMinutes} min`}</p>
      </div>
    </article>
  );
}
