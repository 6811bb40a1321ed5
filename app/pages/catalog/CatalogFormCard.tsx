import { Plus, X } from 'lucide-react';
import type { FormEvent, ReactNode } from 'react';
import { Button, Card } from '../../ui';

export interface CatalogFormCardProps {
  title: string;
  /** The submit button's words while adding; editing always says "Save changes". */
  addLabel: string;
  editing: boolean;
  canSubmit: boolean;
  onSubmit: () => void;
  onCancel: () => void;
  className?: string;
  children: ReactNode;
}

/** The card every catalogue form sits in: its fields, then submit and (while editing) cancel. */
export function CatalogFormCard({ title, addLabel, editing, canSubmit, onSubmit, onCancel, className = 'gap-4', children }: CatalogFormCardProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <Card title={title}>
      <form onSubmit={submit} className={`flex flex-col ${className}`}>
        {children}
        <div className="flex flex-wrap gap-2">
          <Button type="submit" variant="gold" icon={Plus} disabled={!canSubmit} className="disabled:!opacity-40">
            {editing ? 'Save changes' : addLabel}
          </Button>
          {editing && (
            <Button icon={X} onClick={onCancel}>
              Cancel
            </Button>
          )}
        </div>
      </form>
    </Card>
  );
}
