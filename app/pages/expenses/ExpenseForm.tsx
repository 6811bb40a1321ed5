import { Plus } from 'lucide-react';
import type { FormEvent } from 'react';
import { Button, Card, NumberField, Select, TextField } from '../../ui';
import type { ExpenseFormValues } from './expenseForm';
import { EXPENSE_CATEGORIES, type ExpenseCategory } from './types';

const CATEGORY_OPTIONS = EXPENSE_CATEGORIES.map((category) => ({ value: category, label: category }));

export interface ExpenseFormProps {
  values: ExpenseFormValues;
  valid: boolean;
  /** The core's sentence when the last add was refused. */
  refusal: string | null;
  onChange: <K extends keyof ExpenseFormValues>(name: K, value: ExpenseFormValues[K]) => void;
  onAdd: () => void;
}

export function ExpenseForm({ values, valid, refusal, onChange, onAdd }: ExpenseFormProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onAdd();
  };
  return (
    <Card title="Add an expense">
      <form onSubmit={submit} noValidate className="flex flex-col gap-4">
        <div className="grid grid-cols-2 gap-4 lg:grid-cols-3">
          <NumberField label="Amount (₹)" value={values.amount} min={0} placeholder="e.g. 1500" onChange={(n) => onChange('amount', n)} />
          <TextField label="Date" type="date" value={values.date ?? ''} onChange={(text) => onChange('date', text)} />
          <Select<ExpenseCategory>
            label="Category"
            value={values.category}
            options={CATEGORY_OPTIONS}
            onChange={(category) => onChange('category', category)}
            className="max-sm:col-span-2"
          />
          <TextField
            label="Details"
            value={values.details}
            placeholder="e.g. Salon rent"
            onChange={(text) => onChange('details', text)}
            className="max-sm:col-span-2"
          />
          <TextField label="Paid by" value={values.paidBy} placeholder="optional" onChange={(text) => onChange('paidBy', text)} />
          <TextField label="Notes" value={values.notes} placeholder="optional" onChange={(text) => onChange('notes', text)} />
        </div>
        {refusal && (
          <p role="alert" className="text-sm font-medium text-critical">
            {refusal}
          </p>
        )}
        <div>
          <Button type="submit" variant="primary" icon={Plus} disabled={!valid}>
            Add expense
          </Button>
        </div>
      </form>
    </Card>
  );
}
