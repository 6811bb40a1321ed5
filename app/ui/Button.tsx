import type { LucideIcon } from 'lucide-react';
import type { ButtonHTMLAttributes, ReactNode, Ref } from 'react';
import { cx, FOCUS_RING } from './classes';

export type ButtonVariant = 'primary' | 'gold' | 'secondary' | 'ghost' | 'danger';
export type ButtonSize = 'sm' | 'md';

const VARIANTS: Record<ButtonVariant, string> = {
  primary: 'bg-brand text-brand-cream hover:opacity-90',
  gold: 'bg-gold text-gold-ink hover:opacity-90',
  // Medium weight over the shared semibold, and the overlay tint under the pointer.
  secondary: 'border border-border-strong bg-surface !font-medium text-text-primary hover:bg-overlay',
  ghost: 'text-text-secondary hover:bg-overlay hover:text-text-primary',
  danger: 'border border-critical/40 bg-critical-soft text-critical hover:bg-critical/20',
};

// How far a disabled button fades; most screens use half, a few ask for more or less.
export type DisabledOpacity = 40 | 50 | 60;
const DISABLED_OPACITY: Record<DisabledOpacity, string> = {
  40: 'disabled:opacity-40',
  50: 'disabled:opacity-50',
  60: 'disabled:opacity-60',
};

const SIZES: Record<ButtonSize, string> = {
  sm: 'gap-1.5 rounded-lg px-3 py-1.5 text-xs',
  md: 'gap-2 rounded-xl px-4 py-2.5 text-sm',
};

export interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children'> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  icon?: LucideIcon;
  /** Shows `busyLabel` and refuses clicks while an action runs. */
  busy?: boolean;
  busyLabel?: string;
  disabledOpacity?: DisabledOpacity;
  children: ReactNode;
  ref?: Ref<HTMLButtonElement>;
}

export function Button({
  variant = 'secondary',
  size = 'md',
  icon: Icon,
  busy = false,
  busyLabel,
  disabledOpacity = 50,
  type = 'button',
  disabled,
  className,
  children,
  ...rest
}: ButtonProps) {
  return (
    <button
      type={type}
      disabled={disabled || busy}
      aria-busy={busy || undefined}
      className={cx(
        'inline-flex shrink-0 items-center justify-center whitespace-nowrap font-semibold disabled:cursor-not-allowed',
        DISABLED_OPACITY[disabledOpacity],
        VARIANTS[variant],
        SIZES[size],
        FOCUS_RING,
        className,
      )}
      {...rest}
    >
      {Icon && <Icon size={size === 'sm' ? 14 : 16} aria-hidden="true" />}
      {busy && busyLabel ? busyLabel : children}
    </button>
  );
}
