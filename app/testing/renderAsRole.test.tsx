import { render, screen, waitFor } from '@testing-library/react';
import { useBilling } from '../data/providers/BillingProvider';
import App from '../shell/App';
import { Trash2 } from 'lucide-react';
import { DataTable, IconButton } from '../ui';
import { fakeCore, OWNER, renderAsRole } from '.';

function BillList() {
  const { bills, deleteBill } = useBilling();
  return (
    <DataTable
      label="Bills"
      rows={bills}
      columns={[
        { id: 'number', header: 'Bill', text: (bill) => bill.billNumber },
        { id: 'customer', header: 'Customer', text: (bill) => bill.customerName ?? '' },
      ]}
      actions={(bill) => <IconButton label={`Delete ${bill.billNumber}`} icon={Trash2} onClick={() => deleteBill(bill.id)} />}
    />
  );
}

const meera = { id: 'bill-1', billNumber: 'VL-2026-00001', customerName: 'Meera', totalAmount: 1500 };

describe('renderAsRole', () => {
  it('shows a row with a damaged field as empty text and keeps the rest of the table', async () => {
    await renderAsRole('owner', <BillList />, { bills: [meera, { id: 'bill-2', billNumber: 7, customerName: { first: 'A' } }] });
    expect(await screen.findByText('Meera')).toBeVisible();
    expect(screen.getAllByRole('row')).toHaveLength(3);
  });

  it('answers as the core does for the role: a refused delete brings the row back', async () => {
    const { core, user } = await renderAsRole('receptionist', <BillList />, { bills: [meera] });
    core.refuse('DELETE', 500, 'Could not read or save data on this device.');
    await user.click(await screen.findByRole('button', { name: 'Delete VL-2026-00001' }));
    await waitFor(() => expect(core.requests('DELETE', '/api/data/bills?id=bill-1')).toHaveLength(1));
    expect(await screen.findByText('Meera')).toBeVisible();
  });

  it('refuses the bills to a role whose modules cannot read them', async () => {
    const { core } = await renderAsRole('staff', <BillList />, { bills: [meera] }, { setup: (c) => c.singletons.set('permissions', { staff: { dashboard: false, customers: false, staff: false } }) });
    await waitFor(() => expect(core.requests('GET', '/api/data/bills')).not.toHaveLength(0));
    expect(screen.queryByText('Meera')).toBeNull();
  });
});

it('opens the admin app for an account whose stored name is no text', async () => {
  const core = fakeCore({ accounts: [{ ...OWNER, name: 42 as unknown as string }] });
  core.signIn(OWNER.id);
  render(<App />);
  expect(await screen.findByRole('button', { name: 'Log out' })).toBeVisible();
  expect(screen.getAllByRole('heading', { name: 'Dashboard' })[0]).toBeVisible();
});
