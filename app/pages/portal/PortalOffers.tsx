import { Gift } from 'lucide-react';
import { useCatalog } from '../../data/providers/CatalogProvider';
import type { Offer } from '../../data/rows';
import { toDateKey } from '../../shell/dates';
import { isOfferOpenToCustomers } from '../catalog/offers';
import { CATALOG_GRID } from './catalogGrid';

// Coupon codes, dates and use counts stay with the staff.
function OfferItem({ offer }: { offer: Offer }) {
  return (
    <li className="relative min-w-0 overflow-hidden rounded-2xl border border-border bg-surface p-4">
      <span aria-hidden="true" className="absolute -bottom-10 -right-10 h-28 w-28 rounded-full bg-gold-soft" />
      <div className="relative flex items-start gap-3">
        <div className="min-w-0 flex-1">
          <h3 className="break-words text-sm font-semibold text-text-primary">{offer.title}</h3>
          <p className="mt-1 break-words text-xs text-text-muted">{offer.description}</p>
        </div>
        <span aria-hidden="true" className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-gold-soft text-gold-bright">
          <Gift size={16} />
        </span>
      </div>
      <p className="relative mt-3 w-fit rounded-full bg-gold px-3 py-1 text-xs font-bold text-gold-ink">{offer.discount}</p>
    </li>
  );
}

export function PortalOffers() {
  const { offers } = useCatalog();
  // Taken at every drawing, so a page left open past midnight follows the new day.
  const today = toDateKey(new Date());
  const open = offers.filter((offer) => isOfferOpenToCustomers(offer, today));
  if (open.length === 0) return <p className="text-sm text-text-muted">No offers available right now. Check back soon!</p>;
  return (
    <ul aria-label="Offers" className={CATALOG_GRID}>
      {open.map((offer) => (
        <OfferItem key={offer.id} offer={offer} />
      ))}
    </ul>
  );
}
