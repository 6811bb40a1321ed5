import { useId, type ReactNode } from 'react';
import { cx } from './classes';

/** What a field hands to its control so that label, hint and error are tied to it. */
export interface ControlProps {
  id: string;
  'aria-invalid'?: true;
  'aria-describedby'?: string;
}

export interface FieldProps {
  label: ReactNode;
  hint?: ReactNode;
  /** The sentence shown under the control; also marks the control invalid. */
  error?: string | null;
  /** Hides the label from sight; assistive technology still reads it. */
  labelHidden?: boolean;
  className?: string;
  children: (control: ControlProps) => ReactNode;
}

export function Field({ label, hint, error, labelHidden = false, className, children }: FieldProps) {
  const id = useId();
  const hintId = `${id}-hint`;
  const errorId = `${id}-error`;
  const described = [hint ? hintId : '', error ? errorId : ''].filter(Boolean).join(' ');
  return (
    <div className={cx('flex min-w-0 flex-col gap-1.5', className)}>
      <label htmlFor={id} className={cx('text-sm text-text-secondary', labelHidden && 'sr-only')}>
        {label}
      </label>
      {children({
        id,
        'aria-invalid': error ? true : undefined,
        'aria-describedby': described || undefined,
      })}
      {hint && (
        <p id={hintId} className="text-xs text-text-muted">
          {hint}
        </p>
      )}
      {/* Always present, so that a sentence put into it is announced. */}
      <p id={errorId} aria-live="polite" className={cx('text-xs font-medium text-critical', !error && 'hidden')}>
        {error}
      </p>
    </div>
  );
}
