import type { LucideIcon } from 'lucide-react';

export interface BookingSummaryCardProps {
  icon: LucideIcon;
  label: string;
  value: string;
  detail?: string;
}

export function BookingSummaryCard({ icon: Icon, label, value, detail }: BookingSummaryCardProps) {
  return (
    <div className="flex min-w-0 items-start gap-3 rounded-xl border border-border bg-surface-alt p-4">
      <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-brand-pale text-brand">
        <Icon aria-hidden="true" size={16} />
      </span>
      <div className="min-w-0">
        <p className="text-xs text-text-muted">{label}</p>
        <p className="break-words text-sm font-medium text-text-primary">{value}</p>
        {detail !== undefined && <p className="break-words text-xs text-text-muted">{detail}</p>}
      </div>
    </div>
  );
}
