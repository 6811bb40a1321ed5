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

  it('opens the drawer, navigates from it and closes it by overlay, cross and Escape', async () => {
    const { user } = await renderAsRole('signed-out', <CustomerPortal onExit={vi.fn()} />);
    const menu = screen.getByRole('button', { name: 'Open navigation' });
    const drawer = screen.getByRole('complementary', { name: 'Portal navigation' });
    // The overlay exists only while the drawer is open; the cross is always there.
    const closers = () => screen.getAllByRole('button', { name: 'Close navigation' });
    const isOpen = () => closers().length === 2 && drawer.contains(document.activeElement);
    const isClosed = () => closers().length === 1 && document.activeElement === menu;

    await user.click(menu);
    expect(isOpen()).toBe(true);
    await user.click(within(drawer).getByRole('button', { name: 'Services' }));
    expect(screen.getByRole('heading', { level: 1, name: 'Services' })).toBeVisible();
    expect(isClosed()).toBe(true);

    for (const close of [() => user.click(closers()[0] as HTMLElement), () => user.click(closers()[1] as HTMLElement), () => user.keyboard('{Escape}')]) {
      await user.click(menu);
      expect(isOpen()).toBe(true);
      await close();
      expect(isClosed()).toBe(true);
      expect(screen.getByRole('heading', { level: 1, name: 'Services' })).toBeVisible();
    }
  });
});

describe('sortBookings', () => {
  it('puts the latest day first and the greater slot label first, undated last', () => {
    const at = (id: string, date: string, time: string) => ({ id, date, time }) as Appointment;
    const rows = [at('a', '2026-12-14', '07:00 PM'), at('b', '', '10:00 AM'), at('c', '2026-12-15', '10:00 AM'), at('d', '2026-12-14', '11:00 AM')];
    expect(sortBookings(rows).map((row) => row.id)).toEqual(['c', 'd', 'a', 'b']);
  });
});
