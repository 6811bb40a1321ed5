import type { DiscountType } from '../../data/rows';
import { NumberField, Select, TextField } from '../../ui';
import { CatalogFormCard } from './CatalogFormCard';
import type { OfferFormState } from './offers';

const DISCOUNT_TYPES: readonly { value: DiscountType; label: string }[] = [
  { value: 'percent', label: 'Percentage' },
  { value: 'flat', label: 'Flat amount' },
];

export interface OfferFormProps {
  form: OfferFormState;
  valid: boolean;
  editing: boolean;
  onChange: (patch: Partial<OfferFormState>) => void;
  onSave: () => void;
  onCancel: () => void;
}

export function OfferForm({ form, valid, editing, onChange, onSave, onCancel }: OfferFormProps) {
  return (
    <CatalogFormCard
      title={editing ? 'Edit offer' : 'Add an offer'}
      addLabel="Add offer"
      editing={editing}
      canSubmit={valid}
      onSubmit={onSave}
      onCancel={onCancel}
    >
      <div className="grid gap-3 md:grid-cols-3">
        <TextField label="Title" placeholder="e.g. Weekend Special" value={form.title} onChange={(title) => onChange({ title })} />
        <TextField
          label="Description"
          placeholder="e.g. Haircut + Beard Combo"
          value={form.description}
          onChange={(description) => onChange({ description })}
        />
        <Select
          label="Discount type"
          value={form.discountType}
          options={DISCOUNT_TYPES}
          onChange={(discountType) => onChange({ discountType })}
        />
        <NumberField
          label={form.discountType === 'percent' ? 'Discount (%)' : 'Discount (₹)'}
          placeholder="e.g. 20"
          value={form.discount}
          onChange={(discount) => onChange({ discount })}
        />
        <TextField
          label="Coupon code"
          placeholder="e.g. WEEKEND399"
          value={form.couponCode}
          onChange={(couponCode) => onChange({ couponCode })}
        />
        <NumberField label="Usage limit" placeholder="optional" value={form.usageLimit} onChange={(usageLimit) => onChange({ usageLimit })} />
        <TextField label="Start date" type="date" value={form.startDate} onChange={(startDate) => onChange({ startDate })} />
        <TextField label="End date" type="date" value={form.endDate} onChange={(endDate) => onChange({ endDate })} />
      </div>
    </CatalogFormCard>
  );
}
