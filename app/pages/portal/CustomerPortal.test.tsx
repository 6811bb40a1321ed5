import { screen, within } from '@testing-library/react';
import { renderAsRole } from '../../testing';
import { CustomerPortal } from './CustomerPortal';
import { sortBookings } from './usePortalBookings';
import type { Appointment } from '../../data/rows';

const member = (id: string, name: string, status: string) => ({ id, name, role: 'Stylist', status });

describe('CustomerPortal', () => {
  it('sums the staff by availability and names those away', async () => {
    const staff = [
      member('st-1', 'Asha', 'available'),
      member('st-2', 'Ravi', 'busy'),
      member('st-3', 'Meena', 'on-break'),
      member('st-4', 'Kavya', 'leave'),
      member('st-5', 'Sunil', 'absent'),
      member('st-6', 'Farah', 'inactive'),
      member('st-7', 'Odd', 'holiday'),
    ];
    await renderAsRole('signed-out', <CustomerPortal onExit={vi.fn()} />, { staff });
    expect(await screen.findByText('Available · 1 Staff')).toBeVisible();
    expect(screen.getByText('Limited Availability · 2 Staff')).toBeVisible();
    expect(screen.getByText('Currently Unavailable · 3 Staff')).toBeVisible();
    expect(screen.getByText(/Kavya, Sunil, Farah are currently/)).toBeVisible();
    expect(screen.getByText('7')).toBeVisible();
  });

  it('pauses booking while closed and keeps bookings of this computer hidden', async () => {
    const { user } = await renderAsRole('signed-out', <CustomerPortal onExit={vi.fn()} />, {
      shop_status: { isOpen: false },
      appointments: [{ id: 'ap-1', clientName: 'Priya', date: '2026-12-14', time: '10:00 AM' }],
    });
    expect(await screen.findByText('Shop Closed')).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'View booking status' }));
    expect(screen.getByRole('heading', { name: 'We’re closed right now' })).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Dashboard' }));
    await user.click(screen.getByRole('button', { name: /Appointments booked/ }));
    expect(screen.getByRole('heading', { level: 1, name: 'Appointments Booked' })).toBeVisible();
    expect(screen.getByText('No appointments booked yet.')).toBeVisible();
    const nav = screen.getByRole('navigation', { name: 'Portal pages' });
    expect(within(nav).queryByRole('button', { current: 'page' })).toBeNull();
  });
});

describe('sortBookings', () => {
  it('puts the latest day first and the greater slot label first, undated last', () => {
    const at = (id: string, date: string, time: string) => ({ id, date, time }) as Appointment;
    const rows = [at('a', '2026-12-14', '07:00 PM'), at('b', '', '10:00 AM'), at('c', '2026-12-15', '10:00 AM'), at('d', '2026-12-14', '11:00 AM')];
    expect(sortBookings(rows).map((row) => row.id)).toEqual(['c', 'd', 'a', 'b']);
  });
});
