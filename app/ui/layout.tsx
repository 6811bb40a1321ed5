import type { ReactNode } from 'react';
import { cx } from './classes';

/** A page's column of sections, 18 px apart like the main area's children. */
export function PageStack({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={cx('flex min-w-0 flex-col gap-[18px]', className)}>{children}</div>;
}

export interface PageHeaderProps {
  title: string;
  description?: ReactNode;
  /** Buttons at the right end, wrapping below the title when narrow. */
  actions?: ReactNode;
}

export function PageHeader({ title, description, actions }: PageHeaderProps) {
  return (
    <div className="flex flex-wrap items-end justify-between gap-3">
      <div className="min-w-0">
        <h2 className="text-xl font-semibold text-text-primary">{title}</h2>
        {description && <p className="mt-1 text-sm text-text-muted">{description}</p>}
      </div>
      {actions && <div className="flex flex-wrap items-center gap-2">{actions}</div>}
    </div>
  );
}

export interface CardProps {
  title?: ReactNode;
  /** Beside the title, at the right end. */
  actions?: ReactNode;
  className?: string;
  children: ReactNode;
}

/** A section of a page on the surface colour. */
export function Card({ title, actions, className, children }: CardProps) {
  return (
    <section className={cx('min-w-0 rounded-2xl border border-border bg-surface p-5', className)}>
      {(title || actions) && (
        <div className="mb-4 flex flex-wrap items-center justify-between gap-2">
          {title && <h3 className="flex items-center gap-2 text-sm font-semibold text-text-secondary">{title}</h3>}
          {actions}
        </div>
      )}
      {children}
    </section>
  );
}

/** Tiles side by side: one column on a phone, two from 640 px, up to four from 1,024 px. */
export function TileRow({ children }: { children: ReactNode }) {
  return <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-[repeat(auto-fit,minmax(12rem,1fr))]">{children}</div>;
}

export type Tone = 'neutral' | 'good' | 'warning' | 'critical' | 'gold';

const FIGURE_TONES: Record<Tone, string> = {
  neutral: 'text-text-primary',
  good: 'text-good',
  warning: 'text-warning',
  critical: 'text-critical',
  gold: 'text-gold-bright',
};

export interface SummaryTileProps {
  caption: string;
  figure: ReactNode;
  /** A line under the figure, such as "3 bills today". */
  note?: ReactNode;
  tone?: Tone;
  /** The dark tile that leads a row of tiles. */
  dark?: boolean;
}

export function SummaryTile({ caption, figure, note, tone = 'neutral', dark = false }: SummaryTileProps) {
  return (
    <div className={cx('min-w-0 rounded-2xl p-5', dark ? 'bg-text-primary' : 'border border-border bg-surface')}>
      <p className={cx('text-[11px] font-medium uppercase tracking-wider', dark ? 'text-brand-pale' : 'text-text-secondary')}>
        {caption}
      </p>
      <p
        className={cx(
          'tabular mt-2 truncate text-[30px] font-semibold leading-none sm:text-[36px]',
          dark ? 'text-brand-cream' : FIGURE_TONES[tone],
        )}
      >
        {figure}
      </p>
      {note && <p className={cx('mt-2 text-xs', dark ? 'text-brand-pale' : 'text-text-muted')}>{note}</p>}
    </div>
  );
}

const BADGE_TONES: Record<Tone, string> = {
  neutral: 'border-border bg-surface-alt text-text-secondary',
  good: 'border-transparent bg-good-soft text-good',
  warning: 'border-transparent bg-warning-soft text-warning',
  critical: 'border-critical/40 bg-critical-soft text-critical',
  gold: 'border-transparent bg-gold-soft text-gold-ink',
};

/** A small pill for a state such as "Paid" or "Pending". */
export function Badge({ tone = 'neutral', children }: { tone?: Tone; children: ReactNode }) {
  return (
    <span
      className={cx(
        'inline-flex max-w-full items-center truncate rounded-full border px-2.5 py-0.5 text-[11px] font-semibold',
        BADGE_TONES[tone],
      )}
    >
      {children}
    </span>
  );
}
