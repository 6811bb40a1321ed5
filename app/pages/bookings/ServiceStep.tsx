import { Check } from 'lucide-react';
import { formatRupees } from '../../shell/money';
import { TextField } from '../../ui';
import { showsOfferPrice } from '../catalog/services';
import type { BookableService } from './bookingRules';
import type { BookingWizardModel } from './useBookingWizard';

function ServiceCard({ service, chosen, onToggle }: { service: BookableService; chosen: boolean; onToggle: () => void }) {
  // An offer price of 0 shows the regular price, though 0 is what is charged.
  const offer = showsOfferPrice(service) ? service.offerPrice : null;
  return (
    <button
      type="button"
      aria-pressed={chosen}
      onClick={onToggle}
      className={`flex min-w-0 flex-col gap-1 rounded-xl border p-4 text-left transition-colors ${
        chosen ? 'border-brand bg-brand-pale' : 'border-border bg-surface hover:border-brand'
      }`}
    >
      <span className="flex items-center gap-1.5 text-sm font-medium text-text-primary">
        {chosen && <Check aria-hidden="true" size={16} className="shrink-0 text-brand" />}
        <span className="truncate">{service.name}</span>
      </span>
      <span className="text-xs text-text-muted">
        {service.durationMinutes} min ·{' '}
        {offer === null ? (
          formatRupees(service.price)
        ) : (
          <>
            <s>{formatRupees(service.price)}</s> <span className="font-medium text-brand">{formatRupees(offer)}</span>
          </>
        )}
      </span>
    </button>
  );
}

export function ServiceStep({ wizard }: { wizard: BookingWizardModel }) {
  const { state, selection } = wizard;
  const count = selection.services.length;
  return (
    <div className="flex flex-col gap-5">
      <div className="grid gap-4 sm:grid-cols-2">
        <TextField
          label="Customer name"
          placeholder="e.g. Priya Sharma"
          value={state.customerName}
          onChange={(text) => wizard.setField('customerName', text)}
        />
        <TextField
          label="Phone number"
          placeholder="e.g. 98765 43210"
          type="tel"
          value={state.phone}
          onChange={(text) => wizard.setField('phone', text)}
        />
        <TextField
          label="Village / Town"
          placeholder="e.g. Anand"
          value={state.village}
          onChange={(text) => wizard.setField('village', text)}
        />
      </div>
      <div className="flex flex-wrap items-baseline justify-between gap-2">
        <p className="text-sm font-medium text-text-primary">Choose one or more services</p>
        {count > 0 && (
          <p className="text-sm text-text-secondary">
            {`${count} selected · ${selection.durationMinutes} min · ${formatRupees(selection.total)}`}
          </p>
        )}
      </div>
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
        {wizard.offeredServices.map((service) => (
          <ServiceCard
            key={service.id}
            service={service}
            chosen={state.serviceIds.has(service.id)}
            onToggle={() => wizard.toggleService(service.id)}
          />
        ))}
      </div>
    </div>
  );
}
