import { screen, within } from '@testing-library/react';
import { toDateKey } from '../../shell/dates';
import { renderAsRole } from '../../testing';
import { sampleBill } from './fixtures';
import { PaymentsPage } from './PaymentsPage';

const today = toDateKey(new Date());

describe('PaymentsPage', () => {
  it('shows only the empty state without bills, and its button opens Billing', async () => {
    const { user, navigate } = await renderAsRole('owner', <PaymentsPage />, { bills: [] });
    expect(await screen.findByText('No payments yet')).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Go to Billing / POS' }));
    expect(navigate).toHaveBeenCalledWith('billing');
  });

  it('while the bills are read shows dashes, not "No payments yet" or a zero', async () => {
    let release = () => {};
    await renderAsRole('owner', <PaymentsPage />, { bills: [sampleBill({ id: 'bill-1', date: today, totalAmount: 900, amountPaid: 900 })] }, {
      setup: (core) => {
        release = core.hold('GET', '/api/figures/payments');
      },
    });
    const summary = screen.getByRole('region', { name: 'Payments summary' });
    // Collected today, the dues and the week; the counts read "— bills".
    expect(within(summary).getAllByText('—')).toHaveLength(3);
    expect(within(summary).getByText('— bills')).toBeVisible();
    expect(screen.queryByText('No payments yet')).not.toBeInTheDocument();
    expect(within(summary).queryByText('₹0')).not.toBeInTheDocument();
    release();
    expect(await within(summary).findAllByText('₹900')).toHaveLength(2);
  });

  it('sums today, the dues and the week, and lists bills newest first', async () => {
    const bills = [
      sampleBill({ id: 'bill-1', billNumber: 'VL-1', date: '2020-01-01', totalAmount: 700, amountPaid: 700, paymentMethod: 'cash' }),
      sampleBill({ id: 'bill-2', billNumber: 'VL-2', date: today, totalAmount: 1500, amountPaid: 1500, paymentMethod: 'upi' }),
      sampleBill({ id: 'bill-3', billNumber: 'VL-3', date: today, totalAmount: 400, amountPaid: 0, paymentStatus: 'pending', paymentMethod: 'cash', staffName: undefined }),
    ];
    const { core } = await renderAsRole('owner', <PaymentsPage />, { bills });
    const summary = await screen.findByRole('region', { name: 'Payments summary' });
    expect(await within(summary).findAllByText('₹1,500')).toHaveLength(2);
    expect(within(summary).getByText('2 bills')).toBeVisible();
    expect(within(summary).getByText('₹400')).toBeVisible();
    expect(within(summary).getByText('1 bills · send reminder')).toBeVisible();
    expect(within(summary).getByText('100%')).toBeVisible();

    const rows = within(screen.getByRole('table', { name: 'Bills' })).getAllByRole('row').slice(1);
    expect(rows.map((row) => within(row).getAllByRole('cell')[0]?.textContent)).toEqual(['VL-2', 'VL-3', 'VL-1']);
    expect(within(rows[1]!).getByText('—')).toBeVisible();
    expect(within(rows[1]!).getByText('Pending')).toBeVisible();
    // The core sums and lists the bills: the page never reads the whole table.
    expect(core.requests('GET', '/api/data/bills')).toHaveLength(0);
  });
});
