import { Plus } from 'lucide-react';
import { Button, Card, TextField } from '../../ui';
import type { CustomerFormState, CustomerInput } from './useCustomersPage';

interface Props {
  form: CustomerFormState;
  onChange: (name: keyof CustomerInput, value: string) => void;
  onSave: () => void;
  onCancel: () => void;
  /** The save waits for the customer records to be read. */
  saving?: boolean;
}

const FIELDS: readonly { name: keyof CustomerInput; label: string; placeholder: string }[] = [
  { name: 'name', label: 'Name', placeholder: 'e.g. Priya Sharma' },
  { name: 'mobile', label: 'Mobile', placeholder: 'e.g. 98765 43210' },
  { name: 'district', label: 'District', placeholder: 'optional' },
  { name: 'village', label: 'Village', placeholder: 'optional' },
];

export function CustomerForm({ form, onChange, onSave, onCancel, saving = false }: Props) {
  const editing = form.editingId !== null;
  return (
    <Card title={editing ? 'Edit customer' : 'Add a customer'}>
      <form
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          onSave();
        }}
      >
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-4">
          {FIELDS.map((field, index) => (
            <TextField
              key={field.name}
              label={field.label}
              value={form.values[field.name]}
              placeholder={field.placeholder}
              onChange={(text) => onChange(field.name, text)}
              data-autofocus={index === 0 ? true : undefined}
              autoFocus={index === 0}
            />
          ))}
        </div>
        {form.error && (
          <p role="alert" className="mt-3 text-sm text-critical">
            {form.error}
          </p>
        )}
        <div className="mt-4 flex flex-wrap gap-2">
          <Button type="submit" variant="gold" icon={Plus} busy={saving}>
            {editing ? 'Save changes' : 'Add customer'}
          </Button>
          <Button variant="secondary" onClick={onCancel}>
            Cancel
          </Button>
        </div>
      </form>
    </Card>
  );
}
