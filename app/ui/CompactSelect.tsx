import { ChevronDown } from 'lucide-react';
import { useRef, useState, type CSSProperties, type KeyboardEvent, type SelectHTMLAttributes } from 'react';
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
  /**
   * `onChange` hears only a settled choice: one picked with the pointer or from the open list,
   * or the one the arrow keys (or typed letters) reached once Enter is pressed or the field is
   * left. Escape goes back to `value`. For choices whose storing does something at once.
   */
  settled?: boolean;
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

// Keys that leave the choice as it is: the rest step through a closed list (arrows, Home,
// End, Page keys, letters), and a list opened with Alt+arrow or Space reports its pick as a change.
const KEEPING_KEYS = new Set(['Enter', 'Escape', 'Tab', ' ', 'Shift', 'Control', 'Alt', 'Meta']);

/** The choice a closed list steps to with the keyboard, held until it settles. */
function useSettling<V extends string>(value: V, onChange: (value: V) => void, active: boolean) {
  const [draft, setDraftState] = useState<V | null>(null);
  const draftRef = useRef<V | null>(null);
  // Set by a stepping key; the change the browser fires for that key is then a draft.
  const stepping = useRef(false);
  const setDraft = (next: V | null) => {
    draftRef.current = next;
    setDraftState(next);
  };
  const settle = () => {
    const chosen = draftRef.current;
    if (chosen === null) return;
    setDraft(null);
    if (chosen !== value) onChange(chosen);
  };
  if (!active) return { shown: value, handlers: { onChange } };
  return {
    shown: draft ?? value,
    handlers: {
      onChange: (chosen: V) => {
        if (stepping.current) {
          setDraft(chosen);
          return;
        }
        setDraft(null);
        if (chosen !== value) onChange(chosen);
      },
      onKeyDown: (event: KeyboardEvent<HTMLSelectElement>) => {
        stepping.current = !event.altKey && !KEEPING_KEYS.has(event.key);
        if (event.key === 'Enter') settle();
        if (event.key === 'Escape' && draftRef.current !== null) setDraft(null);
      },
      onKeyUp: () => {
        stepping.current = false;
      },
      onPointerDown: () => {
        stepping.current = false;
      },
      onBlur: () => {
        stepping.current = false;
        settle();
      },
    },
  };
}

// The desktop web view draws a plain select as a grey system box; this one is drawn by the page,
// at the height of the row it sits in rather than that of a form field.
export function CompactSelect<V extends string = string>({
  label,
  value,
  options,
  onChange,
  look = 'box',
  settled = false,
  className,
  style,
  ...rest
}: CompactSelectProps<V>) {
  const parts = LOOKS[look];
  const { shown, handlers } = useSettling(value, onChange, settled);
  const { onChange: choose, ...events } = handlers;
  return (
    <span className={cx('relative inline-flex min-w-0 items-center', parts.box, className)} style={style}>
      <select
        {...rest}
        {...events}
        aria-label={label}
        value={shown}
        onChange={(event) => choose(event.target.value as V)}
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
