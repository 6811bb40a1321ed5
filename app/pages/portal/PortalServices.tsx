import { Scissors } from 'lucide-react';
import { useCatalog } from '../../data/providers/CatalogProvider';
import type { Service } from '../../data/rows';
import { formatRupees } from '../../shell/money';
import { isServiceEnabled, showsOfferPrice } from '../catalog/services';
import { CATALOG_GRID } from './catalogGrid';

function ServiceItem({ service }: { service: Service }) {
  return (
    <li className="flex min-w-0 items-start gap-3 rounded-2xl border border-border bg-surface p-4">
      <span aria-hidden="true" className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-gold-soft text-gold-bright">
        <Scissors size={16} />
      </span>
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <h3 className="break-words text-sm font-semibold text-text-primary">{service.name}</h3>
        <p className="break-words text-xs text-text-muted">{service.category}</p>
        {service.description && <p className="break-words text-xs text-text-muted">{service.description}</p>}
        <p className="tabular mt-1 text-sm text-text-secondary">
          {`${service.durationMinutes} min · `}
          {showsOfferPrice(service) ? (
            <>
              <s className="text-text-muted">{formatRupees(service.price)}</s>{' '}
              <span className="font-medium text-gold-bright">{formatRupees(service.offerPrice ?? 0)}</span>
            </>
          ) : (
            formatRupees(service.price)
          )}
        </p>
      </div>
    </li>
  );
}

export function PortalServices() {
  const { services } = useCatalog();
  return (
    <ul aria-label="Services" className={CATALOG_GRID}>
      {services.filter(isServiceEnabled).map((service) => (
        <ServiceItem key={service.id} service={service} />
      ))}
    </ul>
  );
}
