import { TextField } from '../ui';

export interface LabeledInputProps {
  label: string;
  value: string | number;
  /** Called with the field's whole new text, also for "number" fields. */
  onChange: (text: string) => void;
  placeholder?: string;
  type?: string;
}

/** The labelled single-line field, now the shared text field; kept for callers that pass numbers. */
export function LabeledInput({ label, value, onChange, placeholder, type = 'text' }: LabeledInputProps) {
  return <TextField label={label} type={type} value={String(value)} placeholder={placeholder} onChange={onChange} />;
}
