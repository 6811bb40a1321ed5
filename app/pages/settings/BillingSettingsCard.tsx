import { LabeledInput } from '../../shell/LabeledInput';
import { FIELD_CLASS, FieldGrid, SettingsCard } from './SettingsCard';
import type { SettingsFormState } from './settingsForm';

export interface BillingSettingsCardProps {
  form: SettingsFormState;
  onChange: (patch: Partial<SettingsFormState>) => void;
}

export function BillingSettingsCard({ form, onChange }: BillingSettingsCardProps) {
  return (
    <SettingsCard title="Billing settings">
      <FieldGrid>
        {/* Not the shared field: a number field steps by whole units unless told
            otherwise, and the form check would then refuse a tax such as 2.5. */}
        <label className="flex flex-col gap-1.5">
          <span className="text-sm text-text-secondary">Tax (%)</span>
          <input
            type="number"
            step="any"
            value={form.tax}
            placeholder="e.g. 5"
            onChange={(event) => onChange({ tax: event.target.value })}
            className={FIELD_CLASS}
          />
        </label>
        <LabeledInput
          label="Invoice prefix"
          value={form.invoicePrefix}
          placeholder="e.g. VL"
          onChange={(invoicePrefix) => onChange({ invoicePrefix })}
        />
      </FieldGrid>
    </SettingsCard>
  );
}
