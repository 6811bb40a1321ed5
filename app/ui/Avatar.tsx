export interface AvatarProps {
  /** Normally text; a damaged record may hold anything, which shows an empty circle. */
  name: unknown;
  size?: 'sm' | 'md';
}

export function initialsOf(name: unknown): string {
  if (typeof name !== 'string') return '';
  return name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((word) => (Array.from(word)[0] ?? '').toUpperCase())
    .join('');
}

const SIZES = { sm: 'h-8 w-8 text-xs', md: 'h-10 w-10 text-sm' } as const;

export function Avatar({ name, size = 'md' }: AvatarProps) {
  return (
    <span
      aria-hidden="true"
      className={`inline-flex shrink-0 items-center justify-center rounded-full border border-border bg-surface-alt font-semibold text-gold-bright ${SIZES[size]}`}
    >
      {initialsOf(name)}
    </span>
  );
}
