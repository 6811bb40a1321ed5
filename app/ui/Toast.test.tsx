import { act, render, screen, within } from '@testing-library/react';
import { ToastOutlet, ToastProvider, useToast, type ToastValue } from './Toast';

function stubWidth(wide: boolean) {
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: wide,
    media: query,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
  }));
}

function renderWithOutlet() {
  let toast: ToastValue | undefined;
  const Grab = () => {
    toast = useToast();
    return null;
  };
  render(
    <ToastProvider>
      <Grab />
      <aside aria-label="Side bar">
        <ToastOutlet />
      </aside>
    </ToastProvider>,
  );
  return (text: string) => act(() => toast?.refused(text));
}

describe('ToastProvider', () => {
  it('shows only the two newest notices', () => {
    stubWidth(false);
    const say = renderWithOutlet();
    ['One', 'Two', 'Three'].forEach((text) => say(text));
    expect(screen.getAllByRole('alert').map((alert) => alert.textContent)).toEqual(['Two', 'Three']);
  });

  it.each([
    ['beside the side bar, in its outlet', true, 1],
    ['over the page on a narrow window', false, 0],
  ])('places notices %s', (_, wide, inOutlet) => {
    stubWidth(wide);
    const say = renderWithOutlet();
    say('Saved.');
    expect(screen.getByRole('alert')).toHaveTextContent('Saved.');
    expect(within(screen.getByRole('complementary', { name: 'Side bar' })).queryAllByRole('alert')).toHaveLength(inOutlet);
  });
});
