/** Joins class names, leaving out the empty ones. */
export function cx(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(' ');
}

// One ring for every control, shown for keyboard focus only.
export const FOCUS_RING =
  'focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-gold focus-visible:ring-offset-2 focus-visible:ring-offset-surface';

// The shared look of text inputs, selects and text areas: one height for all of them.
export const CONTROL =
  'w-full min-w-0 rounded-xl border border-border bg-surface-alt px-3.5 py-2.5 text-sm text-text-primary placeholder:text-text-muted focus:border-gold/50 focus:outline-none focus-visible:ring-2 focus-visible:ring-gold/60 aria-[invalid=true]:border-critical/60 disabled:cursor-not-allowed disabled:opacity-60';
