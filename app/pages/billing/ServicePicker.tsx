import { formatRupees } from '../../shell/money';
import { Card, cx, FOCUS_RING } from '../../ui';
import type { SaleService } from './saleServices';

export interface ServicePickerProps {
  categories: readonly string[];
  category: string;
  onCategory: (category: string) => void;
  tiles: readonly SaleService[];
  onAdd: (service: SaleService) => void;
}

export function ServicePicker({ categories, category, onCategory, tiles, onAdd }: ServicePickerProps) {
  return (
    <Card className="min-w-0">
      <div role="group" aria-label="Service categories" className="mb-4 flex flex-wrap gap-2">
        {categories.map((name) => (
          <button
            key={name}
            type="button"
            aria-pressed={name === category}
            onClick={() => onCategory(name)}
            className={cx(
              'rounded-full border px-3.5 py-1.5 text-sm font-medium',
              name === category
                ? 'border-text-primary bg-text-primary text-brand-cream'
                : 'border-border-strong text-text-secondary hover:bg-overlay',
              FOCUS_RING,
            )}
          >
            {name}
          </button>
        ))}
      </div>
      {tiles.length === 0 ? (
        <p className="py-8 text-center text-sm text-text-muted">No services in this category.</p>
      ) : (
        <div className="grid grid-cols-[repeat(auto-fill,minmax(150px,1fr))] gap-3">
          {tiles.map((service) => (
            <button
              key={service.id}
              type="button"
              onClick={() => onAdd(service)}
              className={cx(
                'flex min-h-[86px] min-w-0 flex-col justify-between rounded-xl border border-border bg-surface-alt p-3 text-left hover:border-gold/60 hover:bg-surface-hover',
                FOCUS_RING,
              )}
            >
              <span className="line-clamp-2 text-sm font-medium text-text-primary" title={service.name}>
                {service.name}
              </span>
              <span className="mt-2 flex items-baseline justify-between gap-2 text-xs text-text-muted">
                <span>{service.durationMinutes} min</span>
                <span className="tabular text-sm font-semibold text-text-primary">{formatRupees(service.price)}</span>
              </span>
            </button>
          ))}
        </div>
      )}
    </Card>
  );
}
