import { NumberField, TextField } from '../../ui';
import { CatalogFormCard } from './CatalogFormCard';
import type { StaffFormState } from './staff';

export interface StaffFormProps {
  form: StaffFormState;
  canSubmit: boolean;
  editing: boolean;
  onChange: (patch: Partial<StaffFormState>) => void;
  onSubmit: () => void;
  onCancel: () => void;
}

export function StaffForm({ form, canSubmit, editing, onChange, onSubmit, onCancel }: StaffFormProps) {
  return (
    <CatalogFormCard
      title={editing ? 'Edit staff member' : 'Add a staff member'}
      addLabel="Add staff"
      editing={editing}
      canSubmit={canSubmit}
      onSubmit={onSubmit}
      onCancel={onCancel}
      className="gap-3"
    >
      <TextField label="Full name" placeholder="e.g. Priya Sharma" value={form.name} onChange={(name) => onChange({ name })} />
      <TextField label="Role" placeholder="e.g. Hair Stylist" value={form.role} onChange={(role) => onChange({ role })} />
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-1 2xl:grid-cols-2">
        <TextField
          label="Mobile"
          placeholder="e.g. 98765 43210"
          inputMode="tel"
          value={form.mobile}
          onChange={(mobile) => onChange({ mobile })}
        />
        <NumberField label="Salary (₹/month)" placeholder="e.g. 25000" value={form.salary} onChange={(salary) => onChange({ salary })} />
      </div>
      <TextField label="Joining date" type="date" value={form.joiningDate} onChange={(joiningDate) => onChange({ joiningDate })} />
    </CatalogFormCard>
  );
}
