import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Scissors } from 'lucide-react';
import { useState } from 'react';
import { Avatar } from '../ui';
import { confirmAction } from './confirmAction';
import { EmptyState } from '../ui';
import { EntryIllustration } from './EntryIllustration';
import { LabeledInput } from './LabeledInput';

describe('Avatar', () => {
  it.each([
    ['front desk team', 'FD'],
    ['  asha  ', 'A'],
    ['', ''],
    ['émile zola', 'ÉZ'],
  ])('shows the initials of %j', (name, initials) => {
    const { container } = render(<Avatar name={name} size="sm" />);
    expect(container.firstElementChild).toHaveTextContent(initials, { normalizeWhitespace: false });
    expect(container.firstElementChild?.textContent).toBe(initials);
  });
});

describe('decorative pieces', () => {
  it.each([
    ['Avatar', <Avatar name="Asha Rao" />],
    ['EntryIllustration', <EntryIllustration />],
  ])('%s is hidden from assistive technology', (_, element) => {
    const { container } = render(element);
    expect(container.firstElementChild).toHaveAttribute('aria-hidden', 'true');
  });
});

describe('EmptyState', () => {
  it('shows the pill without an action and the action instead of it', () => {
    const { rerender } = render(<EmptyState title="No bills" description="Bills show here." icon={Scissors} />);
    expect(screen.getByRole('heading', { name: 'No bills' })).toBeVisible();
    expect(screen.getByText('COMING SOON')).toBeVisible();
    rerender(<EmptyState title="No bills" description="Bills show here." icon={Scissors} action={<button>New bill</button>} />);
    expect(screen.queryByText('COMING SOON')).toBeNull();
    expect(screen.getByRole('button', { name: 'New bill' })).toBeVisible();
  });
});

describe('LabeledInput', () => {
  it('hands every edit of a number field over as text, the empty text included', async () => {
    const seen: string[] = [];
    function Field() {
      const [value, setValue] = useState('5');
      return (
        <LabeledInput
          label="Units"
          type="number"
          value={value}
          onChange={(text) => {
            seen.push(text);
            setValue(text);
          }}
        />
      );
    }
    render(<Field />);
    const field = screen.getByLabelText('Units');
    await userEvent.clear(field);
    await userEvent.type(field, '12');
    expect(seen).toEqual(['', '1', '12']);
    expect(field).toHaveValue(12);
  });
});

describe('confirmAction', () => {
  it.each([
    ['a plain yes', () => true, true],
    ['a plain no', () => false, false],
    ['a later yes from the native dialog', () => Promise.resolve(true), true],
    ['a later no', () => Promise.resolve(false), false],
    ['a dialog that fails', () => Promise.reject(new Error('gone')), false],
  ])('waits for %s', async (_, answer, expected) => {
    const confirm = vi.spyOn(window, 'confirm').mockImplementation(answer as () => boolean);
    await expect(confirmAction('Delete this bill?')).resolves.toBe(expected);
    expect(confirm).toHaveBeenCalledWith('Delete this bill?');
  });
});
