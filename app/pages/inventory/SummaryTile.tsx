import { cx } from '../../ui';

export interface SummaryTileProps {
  label: string;
  value: string;
  note: string;
  /** The pale green tile without a border that leads the row. */
  inverted: boolean;
}

export function SummaryTile({ label, value, note, inverted }: SummaryTileProps) {
  return (
    <div className={cx('min-w-0 rounded-2xl p-4 sm:p-5', inverted ? 'bg-brand-pale' : 'border border-border bg-surface')}>
      <p className={cx('text-[11px] font-medium uppercase tracking-wider', inverted ? 'text-gold-ink' : 'text-text-muted')}>
        {label}
      </p>
      {/* A long amount wraps rather than hide its last digits. */}
      <p
        className={cx(
          'tabular mt-2 text-[22px] font-semibold leading-tight [overflow-wrap:anywhere] sm:text-[28px]',
          inverted ? 'text-gold-ink' : 'text-text-primary',
        )}
        title={value}
      >
        {value}
      </p>
      <p className={cx('mt-1 text-xs', inverted ? 'text-brand' : 'text-text-muted')}>
        {note}
      </p>
    </div>
  );
}
