import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

export interface EmptyStateProps {
  title: string;
  description: string;
  icon: LucideIcon;
  action?: ReactNode;
}

export function EmptyState({ title, description, icon: Icon, action }: EmptyStateProps) {
  return (
    <div className="flex min-h-[60vh] flex-col items-center justify-center gap-4 rounded-2xl border border-dashed border-border bg-surface px-6 py-16 text-center">
      <div aria-hidden="true" className="flex h-14 w-14 items-center justify-center rounded-2xl bg-gold-soft">
        <Icon size={24} strokeWidth={2} className="text-gold-bright" aria-hidden="true" />
      </div>
      <div>
        <h2 className="text-lg font-semibold text-text-primary">{title}</h2>
        <p className="mx-auto max-w-sm text-sm text-text-muted">{description}</p>
      </div>
      {action ?? (
        <span className="rounded-full border border-border px-3 py-1 text-[11px] tracking-widest text-text-muted">
          COMING SOON
        </span>
      )}
    </div>
  );
}
