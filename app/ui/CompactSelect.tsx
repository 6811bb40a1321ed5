import { ChevronDown } from 'lucide-react';
import type { CSSProperties, SelectHTMLAttributes } from 'react';
import { cx, FOCUS_RING } from './classes';
import type { SelectOption } from './Select';

type Rest = Omit<SelectHTMLAttributes<HTMLSelectElement>, 'value' | 'onChange' | 'children' | 'aria-label' | 'style' | 'className'>;

/**
 * box: a small bordered field for a table row; chip: a round status chip coloured through
 * `style`; bare: no box of its own, inside a labelled group that draws one.
 */
export type CompactSelectLook = 'box' | 'chip' | 'bare';

export interface CompactSelectProps<V extends string = string> extends Rest {
  /** The choice's name for assistive technology, such as "Status of Ravi Kumar". */
  label: string;
  value: V;
  options: readonly SelectOption<V>[];
  onChange: (value: V) => void;
  look?: CompactSelectLook;
  /** On the outer box, which the select fills: colours and spacing set here reach the arrow too. */
  className?: string;
  style?: CSSProperties;
}

const LOOKS: Record<CompactSelectLook, { box: string; select: string; arrow: string }> = {
  box: {
    box: 'rounded-lg border border-border bg-surface-alt text-xs text-text-primary focus-within:border-gold/50',
    select: 'py-1 pl-2 pr-6',
    arrow: 'right-1.5 text-text-muted',
  },
  chip: { box: 'rounded-full text-xs font-semibold', select: 'py-1 pl-3 pr-7', arrow: 'right-2.5' },
  bare: { box: 'rounded', select: 'pr-5', arrow: 'right-0 text-text-muted' },
};

// The desktop web view draws a plain select as a grey system box; this one is drawn by the page,
// at the height of the row it sits in rather than that of a form field.
export function CompactSelect<V extends string = string>({
  label,
  value,
  options,
  onChange,
  look = 'box',
  className,
  style,
  ...rest
}: CompactSelectProps<V>) {
  const parts = LOOKS[look];
  return (
    <span className={cx('relative inline-flex min-w-0 items-center', parts.box, className)} style={style}>
      <select
        {...rest}
        aria-label={label}
        value={value}
        onChange={(event) => onChange(event.target.value as V)}
        className={cx(
          'w-full min-w-0 cursor-pointer appearance-none rounded-[inherit] bg-transparent disabled:cursor-not-allowed disabled:opacity-60',
          parts.select,
          FOCUS_RING,
        )}
      >
        {options.map((option) => (
          <option key={option.value} value={option.value} disabled={option.disabled}>
            {option.label}
          </option>
        ))}
      </select>
      <ChevronDown aria-hidden="true" size={14} className={cx('pointer-events-none absolute top-1/2 -translate-y-1/2', parts.arrow)} />
    </span>
  );
}
