import { Search } from 'lucide-react';
import type { InputHTMLAttributes } from 'react';
import { cx } from './classes';

type Rest = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'type' | 'aria-label'>;

export interface SearchFieldProps extends Rest {
  /** The field's name for assistive technology, such as "Search customers". */
  label: string;
  value: string;
  onChange: (text: string) => void;
}

export function SearchField({ label, value, onChange, placeholder, className, ...rest }: SearchFieldProps) {
  return (
    <div className={cx('relative min-w-0', className)}>
      <Search size={16} aria-hidden="true" className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-text-muted" />
      <input
        {...rest}
        type="search"
        aria-label={label}
        value={value}
        placeholder={placeholder ?? label}
        onChange={(event) => onChange(event.target.value)}
        className="w-full rounded-xl border border-border bg-surface-alt py-2.5 pl-9 pr-3 text-sm text-text-primary placeholder:text-text-muted focus:border-gold/50 focus:outline-none focus-visible:ring-2 focus-visible:ring-gold/60"
      />
    </div>
  );
}
