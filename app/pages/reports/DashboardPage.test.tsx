import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { toDateKey } from '../../shell/dates';
import { renderAsRole } from '../../testing';
import { DashboardPage } from './DashboardPage';

const today = toDateKey(new Date());
const booked = {
  id: 'ap-1',
  clientName: 'Priya Sharma',
  mobile: '9876543210',
  service: 'Haircut, Beard trim',
  stylist: 'Meera',
  date: today,
  time: '11:30 AM',
  durationMinutes: 60,
  price: 800,
  status: 'confirmed',
  paymentMethod: 'upi',
  paymentStatus: 'paid',
};
const imported = { id: 'ap-2', clientName: 'Kiran', mobile: '', service: 'Facial', stylist: 'Any', date: today, time: '02:00 PM', price: 1_200, status: 'pending', source: 'online' };
const tables = {
  appointments: [booked, imported],
  bills: [{ id: 'bill-1', billNumber: 'VL-2026-00001', customerName: 'Anita', mobile: '9123456780', totalAmount: 1_500, amountPaid: 1_500, date: today, paymentMethod: 'cash', paymentStatus: 'paid', items: [] }],
  staff: [{ id: 'st-1', name: 'Meera', role: 'Stylist', status: 'available' }],
  expenses: [{ id: 'exp-1', category: 'Supplies', details: 'Towels', amount: 400, date: today }],
  settings: { salonName: 'Lunessa' },
};

function table() {
  return within(screen.getByRole('table'));
}

describe('DashboardPage', () => {
  it('shows the day at a glance', async () => {
    await renderAsRole('owner', <DashboardPage />, tables);
    const metrics = within(screen.getByRole('region', { name: 'Key metrics' }));
    // Today, the week and the month: 800 + 1,200 (a pending booking counts) + 1,500; less 400 spent.
    await waitFor(() => expect(metrics.getAllByText('₹3,500')).toHaveLength(3));
    expect(metrics.getByText('₹3,100')).toBeInTheDocument();
    expect(screen.getByText('2 bookings scheduled')).toBeInTheDocument();
    expect(screen.getByText('Stylist · 100% utilized')).toBeInTheDocument();
    expect(screen.getByRole('img', { name: 'Revenue over the last 14 days' })).toBeInTheDocument();
  });

  it('shows a dash for every figure until the core has answered them, then follows a stored write', async () => {
    let release = () => {};
    const { user } = await renderAsRole('owner', <DashboardPage />, tables, {
      setup: (core) => {
        release = core.hold('GET', '/api/figures/dashboard');
      },
    });
    const metrics = within(screen.getByRole('region', { name: 'Key metrics' }));
    const value = (label: string) => metrics.getByText(label).parentElement?.nextElementSibling?.textContent;
    // The bookings are listed from their own table while the figures are still being worked out.
    await table().findByText('Priya Sharma');
    for (const label of ["Today's Revenue", "Today's Appointments", 'Total Customers', "Today's Expenses"]) {
      expect(value(label)).toBe('—');
    }
    expect(within(screen.getByRole('region', { name: 'Revenue trend' })).getByText('—')).toBeInTheDocument();
    release();
    await waitFor(() => expect(value("Today's Revenue")).toBe('₹3,500'));
    expect(value('Total Customers')).toBe('2');
    expect(value('Completed Appointments')).toBe('0');
    // A status changed in the table reaches the figures once the store has it.
    await user.selectOptions(table().getByLabelText("Status of Priya Sharma's appointment"), 'completed');
    await waitFor(() => expect(value('Completed Appointments')).toBe('1'));
  });

  it('heads each day of the bookings, today first', async () => {
    const next = new Date();
    next.setDate(next.getDate() + 1);
    const past = new Date();
    past.setDate(past.getDate() - 3);
    const later = { ...booked, id: 'ap-3', clientName: 'Anjali Joshi', date: toDateKey(next), time: '10:00 AM' };
    const earlier = { ...booked, id: 'ap-4', clientName: 'Zoya Reddy', date: toDateKey(past), time: '09:00 AM' };
    await renderAsRole('owner', <DashboardPage />, { ...tables, appointments: [earlier, later, booked, imported] });
    await table().findByText('Zoya Reddy');
    const lines = table()
      .getAllByRole('row')
      .slice(1)
      .map((line) => within(line).queryByRole('columnheader')?.textContent ?? within(line).getAllByRole('cell')[1]?.textContent);
    expect(lines).toEqual(['Today', 'PSPriya Sharma', 'KKiran', 'Tomorrow', 'AJAnjali Joshi', 'Earlier', 'ZRZoya Reddy']);
  });

  it('reads the bookings a block at a time from the core, never the whole appointments table', async () => {
    const many = Array.from({ length: 250 }, (_, i) => ({ ...booked, id: `ap-${100 + i}`, clientName: `Client ${i}` }));
    const { core } = await renderAsRole('owner', <DashboardPage />, { ...tables, appointments: many });
    expect(await screen.findByText('250 bookings scheduled')).toBeVisible();
    await waitFor(() => expect(table().getAllByText(/^Client \d+$/).length).toBeGreaterThan(0));
    expect(core.requests('GET', '/api/data/appointments')).toHaveLength(0);
    const asked = core.requests('GET', '/api/figures/bookings').map((request) => new URL(request.path, 'http://core.test').searchParams);
    expect(asked.length).toBeGreaterThan(0);
    for (const query of asked) expect(Number(query.get('count'))).toBeLessThanOrEqual(100);
  });

  it('sends the cancellation message when a booking is cancelled, and nothing for a no-show', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const { core, user } = await renderAsRole('owner', <DashboardPage />, tables);
    await user.selectOptions(await table().findByLabelText("Status of Priya Sharma's appointment"), 'cancelled');
    await waitFor(() => expect(core.tables.get('whatsapp_log')).toHaveLength(1));
    const [entry] = core.tables.get('whatsapp_log') as { message: string; type: string; mobile: string }[];
    expect(entry).toMatchObject({
      type: 'appointment-cancellation',
      mobile: '9876543210',
      message:
        'Hi Priya Sharma, your appointment at Lunessa for Haircut, Beard trim on 11:30 AM has been cancelled. Please contact us to rebook.',
    });
    expect(open).toHaveBeenCalledTimes(1);
    await waitFor(() => expect((core.tables.get('appointments') as { status: string }[])[0]?.status).toBe('cancelled'));
    expect(table().getAllByText('Cancelled')[0]).toBeInTheDocument();

    await user.selectOptions(table().getByLabelText("Status of Priya Sharma's appointment"), 'no-show');
    await user.selectOptions(table().getByLabelText("Status of Kiran's appointment"), 'cancelled');
    await waitFor(() => expect(core.requests('PUT', '/api/data/appointments')).toHaveLength(3));
    expect(core.tables.get('whatsapp_log')).toHaveLength(1);
  });

  // As a browser steps a closed list: the key goes down, the shown choice changes at once.
  function stepWithArrow(select: HTMLElement, to: string) {
    fireEvent.keyDown(select, { key: 'ArrowDown' });
    fireEvent.change(select, { target: { value: to } });
    fireEvent.keyUp(select, { key: 'ArrowDown' });
  }

  it('stores a status stepped to with the arrow keys only once it is settled, and tells only a settled cancellation', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const { core } = await renderAsRole('owner', <DashboardPage />, tables);
    const status = await table().findByLabelText("Status of Priya Sharma's appointment");
    const stored = () => (core.tables.get('appointments') as { id: string; status: string }[]).find((row) => row.id === 'ap-1')?.status;
    status.focus();
    // confirmed → in-progress → completed → cancelled → no-show, then Enter.
    for (const next of ['in-progress', 'completed', 'cancelled', 'no-show']) {
      stepWithArrow(status, next);
      expect(status).toHaveValue(next);
    }
    expect(core.requests('PUT', '/api/data/appointments')).toHaveLength(0);
    fireEvent.keyDown(status, { key: 'Enter' });
    await waitFor(() => expect(stored()).toBe('no-show'));
    expect(core.requests('PUT', '/api/data/appointments')).toHaveLength(1);

    // Stepped back past "cancelled" and put back with Escape: nothing is stored, leaving stores nothing.
    stepWithArrow(status, 'cancelled');
    fireEvent.keyDown(status, { key: 'Escape' });
    expect(status).toHaveValue('no-show');
    fireEvent.blur(status);

    // Stepped to "cancelled" and left: stored, and the customer told once.
    stepWithArrow(status, 'cancelled');
    fireEvent.blur(status);
    await waitFor(() => expect(stored()).toBe('cancelled'));
    await waitFor(() => expect(core.tables.get('whatsapp_log')).toHaveLength(1));
    expect(core.requests('PUT', '/api/data/appointments')).toHaveLength(2);
    expect(open).toHaveBeenCalledTimes(1);
  });

  it('stores a payment stepped to with the arrow keys once the field is left', async () => {
    const { core } = await renderAsRole('owner', <DashboardPage />, tables);
    const payment = await table().findByLabelText("Payment of Kiran's appointment");
    stepWithArrow(payment, 'paid');
    stepWithArrow(payment, 'partial');
    expect(core.requests('PUT', '/api/data/appointments')).toHaveLength(0);
    fireEvent.blur(payment);
    await waitFor(() => expect(core.requests('PUT', '/api/data/appointments')).toHaveLength(1));
    expect((core.tables.get('appointments') as { id: string }[]).find((row) => row.id === 'ap-2')).toMatchObject({ paymentStatus: 'partial' });
  });

  it('puts a refused change back with the core\'s sentence, and sends no cancellation for it', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const { core, user } = await renderAsRole('owner', <DashboardPage />, tables);
    const status = await table().findByLabelText("Status of Priya Sharma's appointment");
    core.refuse('PUT', 403, 'You do not have permission to do that.', '/api/data/appointments');
    await user.selectOptions(status, 'cancelled');
    expect(await screen.findByRole('alert')).toHaveTextContent('You do not have permission to do that.');
    await waitFor(() => expect(table().getByLabelText("Status of Priya Sharma's appointment")).toHaveValue('confirmed'));
    expect(open).not.toHaveBeenCalled();
    expect(core.requests('POST', '/api/data/whatsapp_log')).toHaveLength(0);
  });

  it('stores cash with a payment chosen for a booking that has no method', async () => {
    const { core, user } = await renderAsRole('owner', <DashboardPage />, tables);
    const select = await table().findByLabelText("Payment of Kiran's appointment");
    expect(select).toHaveValue('pending');
    await user.selectOptions(select, 'paid');
    await waitFor(() =>
      expect((core.tables.get('appointments') as { id: string }[]).find((row) => row.id === 'ap-2')).toMatchObject({
        paymentStatus: 'paid',
        paymentMethod: 'cash',
        source: 'online',
      }),
    );
  });

  it('deletes only after a yes', async () => {
    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    const { core, user } = await renderAsRole('owner', <DashboardPage />, tables);
    await user.click(await table().findByRole('button', { name: "Delete Kiran's appointment" }));
    expect(confirm).toHaveBeenCalledWith("Remove Kiran's appointment at 02:00 PM?");
    expect(core.requests('DELETE', '/api/data/appointments?id=ap-2')).toHaveLength(0);
    confirm.mockReturnValue(true);
    await user.click(table().getByRole('button', { name: "Delete Kiran's appointment" }));
    await waitFor(() => expect(core.requests('DELETE', '/api/data/appointments?id=ap-2')).toHaveLength(1));
    expect(await screen.findByText('1 bookings scheduled')).toBeInTheDocument();
  });

  it('opens the Offers page from both offer shortcuts', async () => {
    const { navigate, user } = await renderAsRole('owner', <DashboardPage />, tables);
    const actions = within(screen.getByRole('region', { name: 'Quick actions' }));
    await user.click(actions.getByRole('button', { name: 'Add Offer' }));
    await user.click(actions.getByRole('button', { name: 'Send WhatsApp Offer' }));
    await user.click(actions.getByRole('button', { name: 'New Appointment' }));
    expect(navigate.mock.calls).toEqual([['offers'], ['offers'], ['appointments']]);
  });
});
