const CONTROL = 'input:not([disabled]), button:not([disabled]), select:not([disabled]), textarea:not([disabled])';

/**
 * Puts focus at the start of a step that just came into view: its heading, else its
 * first control, else the panel itself. Without it a keyboard user is left on a
 * button that went away or turned disabled, and starts over from the top of the page.
 */
export function focusStepStart(panel: HTMLElement | null) {
  if (!panel) return;
  const target = panel.querySelector<HTMLElement>('h2, h3') ?? panel.querySelector<HTMLElement>(CONTROL) ?? panel;
  if (target.tabIndex < 0 && !target.hasAttribute('tabindex')) target.setAttribute('tabindex', '-1');
  target.focus();
}
