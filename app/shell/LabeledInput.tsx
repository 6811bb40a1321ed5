export interface LabeledInputProps {
  label: string;
  value: string | number;
  /** Called with the field's whole new text, also for "number" fields. */
  onChange: (text: string) => void;
  placeholder?: string;
  type?: string;
}

export function LabeledInput({ label, value, onChange, placeholder, type = 'text' }: LabeledInputProps) {
  return (
    <label className="flex flex-col gap-1.5">
      <span className="text-sm text-text-secondary">{label}</span>
      <input
        type={type}
        value={value}
        placeholder={placeholder}
        onChange={(event) => onChange(event.target.value)}
        className="rounded-xl border border-border bg-surface-alt px-3.5 py-2.5 text-sm text-text-primary outline-none placeholder:text-text-muted focus:border-gold/50 focus:outline-none"
      />
    </label>
  );
}
