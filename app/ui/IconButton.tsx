import type { LucideIcon } from 'lucide-react';
import type { ButtonHTMLAttributes, Ref } from 'react';
import { cx, FOCUS_RING } from './classes';

export interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children' | 'aria-label'> {
  /** The button's name for assistive technology, also shown as its tooltip. */
  label: string;
  icon: LucideIcon;
  tone?: 'plain' | 'danger' | 'sidebar';
  size?: 'sm' | 'md';
  ref?: Ref<HTMLButtonElement>;
}

const TONES = {
  plain: 'text-text-secondary hover:bg-overlay hover:text-text-primary',
  danger: 'text-critical hover:bg-critical-soft',
  sidebar:
    'text-sidebar-text-secondary hover:bg-sidebar-overlay hover:text-sidebar-text-primary focus-visible:ring-offset-sidebar-bg',
} as const;

export function IconButton({ label, icon: Icon, tone = 'plain', size = 'md', type = 'button', className, ...rest }: IconButtonProps) {
  return (
    <button
      type={type}
      aria-label={label}
      title={rest.title ?? label}
      className={cx(
        'inline-flex shrink-0 items-center justify-center rounded-lg disabled:cursor-not-allowed disabled:opacity-40',
        size === 'sm' ? 'h-8 w-8' : 'h-10 w-10',
        TONES[tone],
        FOCUS_RING,
        className,
      )}
      {...rest}
    >
      <Icon size={size === 'sm' ? 15 : 18} aria-hidden="true" />
    </button>
  );
}
