import { useState, type InputHTMLAttributes, type ReactNode } from 'react';
import { CONTROL } from './classes';
import { Field } from './Field';
import { parseDecimal } from './parseDecimal';

type InputRest = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'onChange' | 'id' | 'type' | 'min' | 'max' | 'children'
>;

export const NOT_A_NUMBER = 'Enter a number, such as 2.5.';

export interface NumberFieldProps extends InputRest {
  label: ReactNode;
  /** null while the field is empty; NaN while its text is not a number. */
  value: number | null;
  onChange: (value: number | null) => void;
  min?: number;
  max?: number;
  hint?: ReactNode;
  /** A sentence of the caller's; the field's own refusal of its text comes first. */
  error?: string | null;
  labelHidden?: boolean;
  /**
   * The number the caller takes an empty field for (a bill line counts as 0). While the value
   * is that number an empty field stays empty, so the next digit typed is not put after it.
   */
  emptyAs?: number;
}

function ownError(value: number | null, min?: number, max?: number): string | null {
  if (value === null) return null;
  if (Number.isNaN(value)) return NOT_A_NUMBER;
  if (min !== undefined && value < min) return `Enter ${min} or more.`;
  if (max !== undefined && value > max) return `Enter ${max} or less.`;
  return null;
}

const sameNumber = (a: number | null, b: number | null) => a === b || (Number.isNaN(a) && Number.isNaN(b));

/**
 * A field for amounts, quantities and percentages. It keeps the text as typed and
 * hands the caller the number it stands for; a form checks `Number.isFinite`
 * (and its own limits) before it saves.
 */
export function NumberField({ label, value, onChange, min, max, hint, error, labelHidden, emptyAs, className, ...rest }: NumberFieldProps) {
  const read = (entry: string) => parseDecimal(entry) ?? emptyAs ?? null;
  const [text, setText] = useState(() => (value === null || Number.isNaN(value) ? '' : String(value)));
  const [shown, setShown] = useState<number | null>(value);
  // A value set from outside (a reset, a loaded record) replaces the text.
  if (!sameNumber(value, shown)) {
    setShown(value);
    if (!sameNumber(value, read(text))) setText(value === null || Number.isNaN(value) ? '' : String(value));
  }
  const parsed = parseDecimal(text);
  const message = ownError(parsed, min, max) ?? error ?? null;

  return (
    <Field label={label} hint={hint} error={message} labelHidden={labelHidden} className={className}>
      {(control) => (
        <input
          {...rest}
          {...control}
          type="text"
          inputMode="decimal"
          autoComplete="off"
          value={text}
          onChange={(event) => {
            const next = event.target.value;
            const number = parseDecimal(next);
            setText(next);
            setShown(read(next));
            onChange(number);
          }}
          className={`${CONTROL} tabular`}
        />
      )}
    </Field>
  );
}
