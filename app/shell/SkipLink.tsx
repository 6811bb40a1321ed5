import type { MouseEvent } from 'react';
import { FOCUS_RING, cx } from '../ui';

/**
 * The first stop of the keyboard: hidden until focused, it takes focus past the
 * banners and the side bar to the page. Focus is moved by hand, so the address
 * keeps no fragment.
 */
export function SkipLink({ target }: { target: string }) {
  const skip = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    document.getElementById(target)?.focus();
  };
  return (
    <a
      href={`#${target}`}
      onClick={skip}
      className={cx(
        'sr-only focus:not-sr-only focus:fixed focus:left-3 focus:top-3 focus:z-[70] focus:rounded-xl focus:bg-surface focus:px-4 focus:py-2.5 focus:text-sm focus:font-medium focus:text-text-primary focus:shadow-lg',
        FOCUS_RING,
      )}
    >
      Skip to content
    </a>
  );
}
