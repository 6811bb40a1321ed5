import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Trash2 } from 'lucide-react';
import { useState, type ComponentType } from 'react';
import { CompactSelect, DataTable, Dialog, Drawer, IconButton, NumberField, NOT_A_NUMBER, Segmented, Select, TextField } from '.';

type Panel = ComponentType<{ open: boolean; onClose: () => void; title: string; children?: React.ReactNode }>;

function Opener({ Panel }: { Panel: Panel }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      <Panel open={open} onClose={() => setOpen(false)} title="Edit bill">
        <input aria-label="Customer" />
        <button type="button">Save</button>
      </Panel>
    </>
  );
}

describe.each<[string, Panel]>([
  ['Dialog', Dialog],
  ['Drawer', Drawer],
])('%s', (_, Panel) => {
  it('moves focus in, keeps Tab inside, closes on Escape and gives focus back', async () => {
    const user = userEvent.setup();
    render(<Opener Panel={Panel} />);
    await user.click(screen.getByRole('button', { name: 'Open' }));
    const dialog = screen.getByRole('dialog', { name: 'Edit bill' });
    expect(dialog).toHaveAttribute('aria-modal', 'true');
    const close = within(dialog).getByRole('button', { name: 'Close' });
    expect(close).toHaveFocus();

    await user.tab();
    expect(within(dialog).getByRole('textbox', { name: 'Customer' })).toHaveFocus();
    await user.tab();
    await user.tab();
    expect(close).toHaveFocus();
    await user.tab({ shift: true });
    expect(within(dialog).getByRole('button', { name: 'Save' })).toHaveFocus();

    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('button', { name: 'Open' })).toHaveFocus();
  });
});

describe('fields', () => {
  it('ties the label, hint and error to the control', () => {
    render(<TextField label="Mobile" value="12" onChange={() => undefined} hint="Ten digits" error="Enter ten digits." />);
    const input = screen.getByRole('textbox', { name: 'Mobile' });
    expect(input).toHaveAttribute('aria-invalid', 'true');
    expect(input).toHaveAccessibleDescription('Ten digits Enter ten digits.');
  });

  it('gives a select the same wiring and hands back the chosen value', async () => {
    const onChange = vi.fn();
    render(
      <Select label="Role" value="staff" onChange={onChange} options={[{ value: 'staff', label: 'Staff' }, { value: 'manager', label: 'Manager' }]} />,
    );
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Role' }), 'Manager');
    expect(onChange).toHaveBeenCalledWith('manager');
    expect(screen.getByRole('combobox', { name: 'Role' })).not.toHaveAttribute('aria-invalid');
  });

  it('names a compact select by its label alone, even inside a group with words of its own', async () => {
    const onChange = vi.fn();
    render(
      <label>
        View as
        <CompactSelect
          label="Status of Ravi Kumar"
          value="busy"
          onChange={onChange}
          options={[{ value: 'available', label: 'Available' }, { value: 'busy', label: 'Busy' }, { value: 'leave', label: 'Leave', disabled: true }]}
        />
      </label>,
    );
    const select = screen.getByRole('combobox', { name: 'Status of Ravi Kumar' });
    expect(select).toHaveDisplayValue('Busy');
    await userEvent.selectOptions(select, 'Available');
    expect(onChange).toHaveBeenCalledWith('available');
    expect(screen.getByRole('option', { name: 'Leave' })).toBeDisabled();
  });

  it('hands a number field the value typed with a comma, and refuses text', async () => {
    const seen: (number | null)[] = [];
    function Tax() {
      const [value, setValue] = useState<number | null>(5);
      return (
        <NumberField
          label="Tax (%)"
          value={value}
          onChange={(next) => {
            seen.push(next);
            setValue(next);
          }}
        />
      );
    }
    const user = userEvent.setup();
    render(<Tax />);
    const input = screen.getByRole('textbox', { name: 'Tax (%)' });
    expect(input).toHaveValue('5');
    await user.clear(input);
    await user.type(input, '2,5');
    expect(seen.at(-1)).toBe(2.5);
    expect(input).toHaveValue('2,5');
    expect(input).not.toHaveAttribute('aria-invalid');
    await user.type(input, 'x');
    expect(seen.at(-1)).toBeNaN();
    expect(input).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByText(NOT_A_NUMBER)).toBeVisible();
    await user.clear(input);
    expect(seen.at(-1)).toBeNull();
  });

  it('keeps a cleared field empty when its caller counts empty as 0, and still takes a value from outside', async () => {
    function Price() {
      const [price, setPrice] = useState(250);
      return (
        <>
          <NumberField label="Price" value={price} min={0} emptyAs={0} onChange={(next) => setPrice(next ?? 0)} />
          <output>{String(price)}</output>
          <button type="button" onClick={() => setPrice(99)}>
            Reset
          </button>
        </>
      );
    }
    const user = userEvent.setup();
    render(<Price />);
    const input = screen.getByRole('textbox', { name: 'Price' });
    await user.clear(input);
    expect(input).toHaveValue('');
    expect(screen.getByRole('status')).toHaveTextContent('0');
    await user.type(input, '450');
    expect(input).toHaveValue('450');
    await user.clear(input);
    await user.type(input, '-5');
    expect(screen.getByText('Enter 0 or more.')).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Reset' }));
    expect(input).toHaveValue('99');
  });
});

describe('DataTable', () => {
  const rows = [
    { id: 'c1', name: 'Meera Krishnamurthy Venkataraman', visits: 12 },
    { id: 'c2', name: 'Anu', visits: 3 },
  ];

  it('names each cell for the card view, gives long text a tooltip and keeps the actions', async () => {
    const onDelete = vi.fn();
    render(
      <DataTable
        label="Customers"
        rows={rows}
        columns={[
          { id: 'name', header: 'Name', text: (row) => row.name },
          { id: 'visits', header: 'Visits', text: (row) => String(row.visits), numeric: true },
        ]}
        actions={(row) => <IconButton label={`Delete ${row.name}`} icon={Trash2} onClick={() => onDelete(row.id)} />}
      />,
    );
    const table = screen.getByRole('table', { name: 'Customers' });
    expect(within(table).getByText(rows[0]!.name)).toHaveAttribute('title', rows[0]!.name);
    expect(within(table).getByText('12').closest('td')).toHaveAttribute('data-label', 'Visits');
    await userEvent.click(screen.getByRole('button', { name: 'Delete Anu' }));
    expect(onDelete).toHaveBeenCalledWith('c2');
  });

  it('shows the empty state in place of an empty table', () => {
    render(<DataTable label="Customers" rows={[]} columns={[]} empty={<p>No customers yet.</p>} />);
    expect(screen.queryByRole('table')).toBeNull();
    expect(screen.getByText('No customers yet.')).toBeVisible();
  });
});

it('moves a segmented choice with the arrow keys', async () => {
  function Filter() {
    const [value, setValue] = useState<'all' | 'paid' | 'pending'>('all');
    return (
      <Segmented
        label="Show bills"
        value={value}
        onChange={setValue}
        options={[
          { value: 'all', label: 'All' },
          { value: 'paid', label: 'Paid' },
          { value: 'pending', label: 'Pending' },
        ]}
      />
    );
  }
  const user = userEvent.setup();
  render(<Filter />);
  await user.tab();
  expect(screen.getByRole('button', { name: 'All' })).toHaveFocus();
  await user.keyboard('{ArrowLeft}');
  expect(screen.getByRole('button', { name: 'Pending' })).toHaveAttribute('aria-pressed', 'true');
  expect(screen.getByRole('button', { name: 'Pending' })).toHaveFocus();
});
