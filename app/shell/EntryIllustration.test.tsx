import { act, render } from '@testing-library/react';
import { EntryIllustration } from './EntryIllustration';

function stubReducedMotion(reduce: boolean) {
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: reduce && query.includes('prefers-reduced-motion: reduce'),
    media: query,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
  }));
}

function setVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  act(() => {
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

afterEach(() => {
  vi.unstubAllGlobals();
  setVisibility('visible');
});

describe('EntryIllustration motion', () => {
  it('stays still for users who asked for reduced motion, even when shown again', () => {
    stubReducedMotion(true);
    const { container } = render(<EntryIllustration />);
    const disc = container.firstElementChild;
    expect(disc).toHaveAttribute('data-motion', 'off');
    setVisibility('hidden');
    setVisibility('visible');
    expect(disc).toHaveAttribute('data-motion', 'off');
    // No animation is set inline, where the stylesheet could not stop it.
    for (const element of container.querySelectorAll<HTMLElement | SVGElement>('*')) {
      expect(element.style.animationName).toBe('');
      expect(element.style.animation).toBe('');
    }
  });

  it('pauses while the window is hidden and runs again when shown', () => {
    stubReducedMotion(false);
    const { container } = render(<EntryIllustration />);
    const disc = container.firstElementChild;
    expect(disc).toHaveAttribute('data-motion', 'running');
    setVisibility('hidden');
    expect(disc).toHaveAttribute('data-motion', 'paused');
    setVisibility('visible');
    expect(disc).toHaveAttribute('data-motion', 'running');
  });
});
