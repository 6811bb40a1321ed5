import { useRef, type KeyboardEvent } from 'react';
import { cx, FOCUS_RING } from './classes';

export interface SegmentOption<V extends string> {
  value: V;
  label: string;
  /** A count shown after the label, such as the rows of that filter. */
  count?: number;
}

export interface SegmentedProps<V extends string> {
  /** The group's name for assistive technology, such as "Show bills". */
  label: string;
  options: readonly SegmentOption<V>[];
  value: V;
  onChange: (value: V) => void;
  /** "tabs" for a choice of panels (with `panelId`), "filter" for a choice that narrows a list. */
  kind?: 'filter' | 'tabs';
  /** For tabs: the id of the panel that the chosen tab shows. */
  panelId?: string;
}

/** A row of mutually exclusive choices; arrow keys move between them. */
export function Segmented<V extends string>({ label, options, value, onChange, kind = 'filter', panelId }: SegmentedProps<V>) {
  const row = useRef<HTMLDivElement>(null);
  const tabs = kind === 'tabs';

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    const at = options.findIndex((option) => option.value === value);
    const next = options[(at + step + options.length) % options.length];
    if (!next) return;
    onChange(next.value);
    row.current?.querySelector<HTMLElement>(`[data-value="${CSS.escape(next.value)}"]`)?.focus();
  };

  return (
    <div
      ref={row}
      role={tabs ? 'tablist' : 'group'}
      aria-label={label}
      onKeyDown={onKeyDown}
      className="flex max-w-full gap-1 overflow-x-auto rounded-xl border border-border bg-surface-alt p-1"
    >
      {options.map((option) => {
        const chosen = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            data-value={option.value}
            role={tabs ? 'tab' : undefined}
            aria-selected={tabs ? chosen : undefined}
            aria-controls={tabs ? panelId : undefined}
            aria-pressed={tabs ? undefined : chosen}
            tabIndex={chosen ? 0 : -1}
            onClick={() => onChange(option.value)}
            className={cx(
              'inline-flex shrink-0 items-center gap-1.5 whitespace-nowrap rounded-lg px-3 py-1.5 text-sm font-medium',
              chosen ? 'bg-brand text-brand-cream' : 'text-text-secondary hover:bg-overlay hover:text-text-primary',
              FOCUS_RING,
            )}
          >
            {option.label}
            {option.count !== undefined && (
              <span className={cx('tabular text-xs', chosen ? 'text-brand-pale' : 'text-text-muted')}>{option.count}</span>
            )}
          </button>
        );
      })}
    </div>
  );
}
