import { NumberField, TextField } from '../../ui';
import { FieldGrid, SettingsCard } from './SettingsCard';
import type { SettingsFormState } from './settingsForm';

export interface BillingSettingsCardProps {
  form: SettingsFormState;
  onChange: (patch: Partial<SettingsFormState>) => void;
}

export function BillingSettingsCard({ form, onChange }: BillingSettingsCardProps) {
  return (
    <SettingsCard title="Billing settings">
      <FieldGrid>
        <NumberField label="Tax (%)" value={form.tax} placeholder="e.g. 5" onChange={(tax) => onChange({ tax })} />
        <TextField
          label="Invoice prefix"
          value={form.invoicePrefix}
          placeholder="e.g. VL"
          onChange={(invoicePrefix) => onChange({ invoicePrefix })}
        />
      </FieldGrid>
    </SettingsCard>
  );
}
