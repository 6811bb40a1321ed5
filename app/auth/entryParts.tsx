// Pieces shared by the entry screen's views and the first-run form.
import type { InputHTMLAttributes, ReactNode } from 'react';

export function ViewHeading({ eyebrow, title, lead, compact = false }: {
  eyebrow: string;
  title: string;
  lead: string;
  compact?: boolean;
}) {
  return (
    <div>
      <p className="text-[11px] font-semibold uppercase tracking-[0.16em] text-warning">{eyebrow}</p>
      <h1
        className={`mt-2 font-semibold text-text-primary ${compact ? 'text-[28px]' : 'text-[32px]'} [@media(max-height:700px)]:mt-1 [@media(max-height:700px)]:text-[26px]`}
      >
        {title}
      </h1>
      <p className="mt-1.5 text-sm text-text-muted">{lead}</p>
    </div>
  );
}

export const FIELD_CLASS =
  'w-full rounded-xl border border-border-strong bg-surface-alt px-4 py-3 text-sm text-text-primary placeholder:text-text-muted focus:border-brand focus:outline-none focus-visible:ring-2 focus-visible:ring-gold/60';

export function EntryField({ label, children, ...input }: InputHTMLAttributes<HTMLInputElement> & {
  label: string;
  children?: ReactNode;
}) {
  return (
    <label className="flex flex-col gap-1.5">
      <span className="text-xs font-medium uppercase tracking-[0.06em] text-text-muted">{label}</span>
      <span className="relative block">
        <input {...input} className={`${FIELD_CLASS} ${children ? 'pr-10' : ''}`} />
        {children}
      </span>
    </label>
  );
}

