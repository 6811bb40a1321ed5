import { ChevronDown } from 'lucide-react';
import type { ReactNode, Ref, SelectHTMLAttributes } from 'react';
import { CONTROL, cx } from './classes';
import { Field } from './Field';

export interface SelectOption<V extends string = string> {
  value: V;
  label: string;
  disabled?: boolean;
}

type SelectRest = Omit<SelectHTMLAttributes<HTMLSelectElement>, 'value' | 'onChange' | 'id' | 'children'>;

export interface SelectProps<V extends string = string> extends SelectRest {
  label: ReactNode;
  value: V;
  options: readonly SelectOption<V>[];
  onChange: (value: V) => void;
  hint?: ReactNode;
  error?: string | null;
  labelHidden?: boolean;
  /** A first, empty choice such as "Choose a service". */
  placeholder?: string;
  ref?: Ref<HTMLSelectElement>;
}

export function Select<V extends string = string>({
  label,
  value,
  options,
  onChange,
  hint,
  error,
  labelHidden,
  placeholder,
  className,
  ...rest
}: SelectProps<V>) {
  return (
    <Field label={label} hint={hint} error={error} labelHidden={labelHidden} className={className}>
      {(control) => (
        // Drawn like the text fields beside it: the desktop web view would otherwise draw a
        // taller native box in the system theme.
        <div className="relative">
          <select
            {...rest}
            {...control}
            value={value}
            onChange={(event) => onChange(event.target.value as V)}
            className={cx(CONTROL, 'cursor-pointer appearance-none pr-9')}
          >
            {placeholder !== undefined && <option value="">{placeholder}</option>}
            {options.map((option) => (
              <option key={option.value} value={option.value} disabled={option.disabled}>
                {option.label}
              </option>
            ))}
          </select>
          <ChevronDown
            aria-hidden="true"
            size={16}
            className="pointer-events-none absolute right-3 top-1/2 -translate-y-1/2 text-text-muted"
          />
        </div>
      )}
    </Field>
  );
}
