import { Plus } from 'lucide-react';
import type { FormEvent } from 'react';
import { Button, Card, NumberField, TextField } from '../../ui';
import type { ProductFormValues } from './productForm';
import type { ProductFormState } from './useInventoryPage';

export interface ProductFormProps {
  form: ProductFormState;
  onChange: <K extends keyof ProductFormValues>(name: K, value: ProductFormValues[K]) => void;
  onSave: () => void;
  onCancel: () => void;
}

export function ProductForm({ form, onChange, onSave, onCancel }: ProductFormProps) {
  const editing = form.editingId !== null;
  const { values } = form;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSave();
  };
  return (
    <Card title={editing ? 'Edit product' : 'Add a product'}>
      <form onSubmit={submit} noValidate className="flex flex-col gap-4">
        <div className="grid grid-cols-2 items-end gap-4 lg:grid-cols-3">
          <TextField
            label="Product name"
            value={values.product}
            placeholder="e.g. Argan oil serum 100ml"
            onChange={(text) => onChange('product', text)}
            className="max-sm:col-span-2"
            autoFocus
          />
          <TextField
            label="Brand"
            value={values.brand}
            placeholder="e.g. Lumera Botanics"
            onChange={(text) => onChange('brand', text)}
            className="max-sm:col-span-2"
          />
          <NumberField label="In stock" value={values.inStock} min={0} placeholder="e.g. 10" onChange={(n) => onChange('inStock', n)} />
          <NumberField label="Min stock" value={values.minStock} min={0} placeholder="e.g. 5" onChange={(n) => onChange('minStock', n)} />
          <NumberField label="Unit cost (₹)" value={values.unitCost} min={0} placeholder="e.g. 650" onChange={(n) => onChange('unitCost', n)} />
          <NumberField
            label="Retail price (₹, optional)"
            value={values.retailPrice}
            min={0}
            placeholder="e.g. 890"
            onChange={(n) => onChange('retailPrice', n)}
          />
        </div>
        {form.message && (
          <p role="alert" className="text-sm font-medium text-critical">
            {form.message}
          </p>
        )}
        <div className="flex flex-wrap gap-2">
          <Button type="submit" variant="primary" icon={Plus}>
            {editing ? 'Save changes' : 'Add product'}
          </Button>
          <Button onClick={onCancel}>Cancel</Button>
        </div>
      </form>
    </Card>
  );
}
