import { NumberField, TextField } from '../../ui';
import { CatalogFormCard } from './CatalogFormCard';
import type { ServiceFormCheck, ServiceFormState } from './services';

export interface ServiceFormProps {
  form: ServiceFormState;
  check: ServiceFormCheck;
  editing: boolean;
  onChange: (patch: Partial<ServiceFormState>) => void;
  onSubmit: () => void;
  onCancel: () => void;
}

export function ServiceForm({ form, check, editing, onChange, onSubmit, onCancel }: ServiceFormProps) {
  return (
    <CatalogFormCard
      title={editing ? 'Edit service' : 'Add a service'}
      addLabel="Add service"
      editing={editing}
      canSubmit={check.canSubmit}
      onSubmit={onSubmit}
      onCancel={onCancel}
    >
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
        <TextField label="Name" placeholder="e.g. Keratin Treatment" value={form.name} onChange={(name) => onChange({ name })} />
        <TextField label="Category" placeholder="e.g. Hair" value={form.category} onChange={(category) => onChange({ category })} />
        <NumberField
          label="Duration (min)"
          placeholder="e.g. 60"
          value={form.durationMinutes}
          error={check.notWhole.durationMinutes}
          onChange={(durationMinutes) => onChange({ durationMinutes })}
        />
        <NumberField
          label="Price (₹)"
          placeholder="e.g. 2500"
          value={form.price}
          error={check.notWhole.price}
          onChange={(price) => onChange({ price })}
        />
        <NumberField
          label="Offer price (₹)"
          placeholder="optional"
          value={form.offerPrice}
          error={check.notWhole.offerPrice}
          onChange={(offerPrice) => onChange({ offerPrice })}
        />
        <TextField
          label="Description"
          placeholder="e.g. Smoothing keratin treatment"
          value={form.description}
          onChange={(description) => onChange({ description })}
          className="sm:col-span-2 lg:col-span-3"
        />
      </div>
    </CatalogFormCard>
  );
}
