import { fireEvent, screen, within } from '@testing-library/react';
import { toDateKey } from '../../shell/dates';
import { renderAsRole, type FakeCore } from '../../testing';
import { StaffPage } from './StaffPage';

const stored = (core: FakeCore, table: string) => (core.tables.get(table) ?? []) as Record<string, unknown>[];

const today = toDateKey(new Date());
const otherDay = '2020-01-15';
const member = (id: string, name: string, extra: object = {}) => ({ id, name, role: 'Hair Stylist', status: 'available', ...extra });
const asha = member('st-1', 'Asha Rao', { salary: 25000, mobile: '98765 43210', joiningDate: '2025-04-01' });
const ravi = member('st-2', 'Ravi Kumar');

const rowOf = (name: string) => screen.getByRole('group', { name: `Attendance of ${name}` }).closest('li') as HTMLElement;
const payout = () => screen.getByText("This month's payout").closest('section') as HTMLElement;
const top = () => screen.getByRole('region', { name: 'Top performer' });

describe('StaffPage', () => {
  it('with no members shows the empty figures', async () => {
    await renderAsRole('owner', <StaffPage />);
    expect(await screen.findByText('0 present · 0 on leave')).toBeVisible();
    expect(await within(payout()).findByText('No staff added yet.')).toBeVisible();
    await within(top()).findByText('No completed services recorded yet this month.');
    expect(within(payout()).getByText('₹0')).toBeVisible();
    expect(within(top()).getByText('No completed services recorded yet this month.')).toBeVisible();
    expect(screen.queryAllByRole('article')).toEqual([]);
  });

  it('shows dashes for the day and month figures while the core tallies the work', async () => {
    let release = () => {};
    await renderAsRole('owner', <StaffPage />, { staff: [asha] }, {
      setup: (core) => {
        release = core.hold('GET', '/api/figures/staff');
      },
    });
    await screen.findByText('Today: — jobs · —');
    expect(within(top()).getByText('—')).toBeVisible();
    release();
    await screen.findByText('Today: 0 jobs · ₹0');
    expect(within(top()).getByText('No completed services recorded yet this month.')).toBeVisible();
  });

  it('adds a member with only a name and a role', async () => {
    const { user, core } = await renderAsRole('owner', <StaffPage />);
    expect(screen.getByRole('button', { name: 'Add staff' })).toBeDisabled();
    await user.type(screen.getByLabelText('Full name'), ' Meena Pillai ');
    await user.type(screen.getByLabelText('Role'), '  ');
    expect(screen.getByRole('button', { name: 'Add staff' })).toBeDisabled();
    await user.type(screen.getByLabelText('Role'), 'Nail Artist');
    await user.click(screen.getByRole('button', { name: 'Add staff' }));
    expect(await screen.findByRole('article', { name: 'Meena Pillai' })).toBeVisible();
    await vi.waitFor(() =>
      expect(stored(core, 'staff')).toEqual([{ id: expect.stringMatching(/^st-\d+$/), name: 'Meena Pillai', role: 'Nail Artist', status: 'available' }]),
    );
  });

  it('shows each member’s day and month figures and the top performer', async () => {
    const { user, core } = await renderAsRole('owner', <StaffPage />, {
      staff: [asha, ravi],
      appointments: [
        { id: 'ap-1', date: today, stylist: 'Asha Rao', price: 500, status: 'cancelled' },
        { id: 'ap-2', date: today, stylist: 'Any', price: 900, status: 'pending' },
        { id: 'ap-3', date: otherDay, stylist: 'Ravi Kumar', price: 700, status: 'completed' },
      ],
      bills: [{ id: 'bill-1', date: `${today}T09:00:00.000Z`, staffName: 'Asha Rao', totalAmount: 1200, billNumber: 'VL-1', amountPaid: 0, paymentStatus: 'pending', whatsappSent: false }],
      attendance: [
        { id: `attendance-st-1-${today}`, staffId: 'st-1', date: today, status: 'present' },
        { id: `attendance-st-2-${otherDay}`, staffId: 'st-2', date: otherDay, status: 'leave' },
      ],
    });
    await screen.findByRole('article', { name: 'Asha Rao' });
    expect(await within(rowOf('Asha Rao')).findByText(/Today: 1 jobs · ₹1,700/)).toBeVisible();
    expect(within(rowOf('Ravi Kumar')).getByText(/Today: 0 jobs · ₹0/)).toBeVisible();
    expect(screen.getByText('1 present · 0 on leave')).toBeVisible();
    expect(within(top()).getByText('Asha Rao')).toBeVisible();
    expect(within(top()).getByText('1 services this month, ₹1,700 billed.')).toBeVisible();
    expect(within(payout()).getAllByText('₹25,000')).toHaveLength(2);
    // The core tallies the work: the page reads neither whole table.
    expect(core.requests('GET', '/api/data/appointments')).toHaveLength(0);
    expect(core.requests('GET', '/api/data/bills')).toHaveLength(0);

    fireEvent.change(screen.getByLabelText('Day'), { target: { value: otherDay } });
    expect(screen.getByText('Attendance · Wed, 15 Jan')).toBeVisible();
    expect(screen.getByText('0 present · 1 on leave')).toBeVisible();
    expect(await within(rowOf('Ravi Kumar')).findByText(/Today: 1 jobs · ₹700/)).toBeVisible();
    expect(within(rowOf('Ravi Kumar')).getByRole('button', { name: 'Leave' })).toHaveAttribute('aria-pressed', 'true');
    // The month's figures stay.
    expect(within(top()).getByText('Asha Rao')).toBeVisible();
    await user.click(within(rowOf('Ravi Kumar')).getByRole('button', { name: 'Half Day' }));
    expect(screen.getByLabelText('Status of Ravi Kumar')).toHaveDisplayValue('Available');
  });

  it('a half day marked for today sets the pill to Busy, and a status set by hand is stored', async () => {
    const { user, core } = await renderAsRole('owner', <StaffPage />, { staff: [ravi] });
    await user.click(await within(await screen.findByRole('group', { name: 'Attendance of Ravi Kumar' })).findByRole('button', { name: 'Half Day' }));
    expect(screen.getByLabelText('Status of Ravi Kumar')).toHaveDisplayValue('Busy');
    await vi.waitFor(() => expect(stored(core, 'attendance')).toEqual([{ id: `attendance-st-2-${today}`, staffId: 'st-2', date: today, status: 'half-day' }]));
    await user.selectOptions(screen.getByLabelText('Status of Ravi Kumar'), 'Inactive');
    await vi.waitFor(() => expect(stored(core, 'staff')?.[0]).toMatchObject({ status: 'inactive' }));
  });

  it('edits: an emptied salary and mobile leave the row, the status stays', async () => {
    const { user, core } = await renderAsRole('owner', <StaffPage />, { staff: [{ ...asha, status: 'leave' }] });
    await user.click(await screen.findByRole('button', { name: 'Edit Asha Rao' }));
    expect(screen.getByText('Edit staff member')).toBeVisible();
    expect(screen.getByLabelText('Salary (₹/month)')).toHaveValue('25000');
    await user.clear(screen.getByLabelText('Salary (₹/month)'));
    await user.clear(screen.getByLabelText('Mobile'));
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await vi.waitFor(() =>
      expect(stored(core, 'staff')).toEqual([{ id: 'st-1', name: 'Asha Rao', role: 'Hair Stylist', status: 'leave', joiningDate: '2025-04-01' }]),
    );
    expect(within(screen.getByRole('article', { name: 'Asha Rao' })).queryByText(/\/mo$/)).not.toBeInTheDocument();
    expect(screen.getByText('Add a staff member')).toBeVisible();
  });

  it('removes a member after a yes and clears the form when it held that member', async () => {
    const { user, core } = await renderAsRole('owner', <StaffPage />, { staff: [asha, ravi] });
    const confirm = vi.fn(() => true);
    vi.stubGlobal('confirm', confirm);
    await user.click(await screen.findByRole('button', { name: 'Edit Ravi Kumar' }));
    await user.click(screen.getByRole('button', { name: 'Delete Asha Rao' }));
    expect(confirm).toHaveBeenCalledWith('Remove this staff member?');
    expect(screen.getByLabelText('Full name')).toHaveValue('Ravi Kumar');
    await user.click(screen.getByRole('button', { name: 'Delete Ravi Kumar' }));
    // The question is answered by a promise, so the form clears a moment after the click.
    await vi.waitFor(() => expect(screen.getByLabelText('Full name')).toHaveValue(''));
    await vi.waitFor(() => expect(stored(core, 'staff')).toEqual([]));
  });
});
