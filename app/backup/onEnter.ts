import type { KeyboardEvent } from 'react';

/**
 * Enter runs the field's own action: the backup panels stand inside the settings form,
 * whose submit they must not trigger.
 */
export function onEnter(action: () => void) {
  return (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    action();
  };
}
