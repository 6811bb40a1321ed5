import type { InputHTMLAttributes, ReactNode, Ref, TextareaHTMLAttributes } from 'react';
import { CONTROL, cx } from './classes';
import { Field } from './Field';

type InputRest = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'id' | 'children'>;

export interface TextFieldProps extends InputRest {
  label: ReactNode;
  value: string;
  /** Called with the field's whole new text. */
  onChange: (text: string) => void;
  hint?: ReactNode;
  error?: string | null;
  labelHidden?: boolean;
  ref?: Ref<HTMLInputElement>;
}

export function TextField({ label, value, onChange, hint, error, labelHidden, className, ...rest }: TextFieldProps) {
  return (
    <Field label={label} hint={hint} error={error} labelHidden={labelHidden} className={className}>
      {(control) => (
        <input {...rest} {...control} value={value} onChange={(event) => onChange(event.target.value)} className={CONTROL} />
      )}
    </Field>
  );
}

type AreaRest = Omit<TextareaHTMLAttributes<HTMLTextAreaElement>, 'value' | 'onChange' | 'id' | 'children'>;

export interface TextAreaProps extends AreaRest {
  label: ReactNode;
  value: string;
  onChange: (text: string) => void;
  hint?: ReactNode;
  error?: string | null;
  ref?: Ref<HTMLTextAreaElement>;
}

export function TextArea({ label, value, onChange, hint, error, className, rows = 3, ...rest }: TextAreaProps) {
  return (
    <Field label={label} hint={hint} error={error} className={className}>
      {(control) => (
        <textarea
          {...rest}
          {...control}
          rows={rows}
          value={value}
          onChange={(event) => onChange(event.target.value)}
          className={cx(CONTROL, 'resize-y')}
        />
      )}
    </Field>
  );
}
