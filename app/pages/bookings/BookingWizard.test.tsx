import { screen, waitFor, within } from '@testing-library/react';
import type { UserEvent } from '@testing-library/user-event';
import { toDateKey } from '../../shell/dates';
import { renderAsRole, type FakeCore } from '../../testing';
import { AppointmentsPage } from './AppointmentsPage';
import { weekdayDayMonth } from './bookingDates';
import { offeredDays } from './bookingRules';
import { dayBookingsPath } from './dayBookingsAnswer';

const services = [
  { id: 'svc-1', name: 'Haircut', category: 'Hair', durationMinutes: 30, price: 500, offerPrice: null, enabled: true },
  { id: 'svc-2', name: 'Hair Spa', category: 'Hair', durationMinutes: 45, price: 1200, offerPrice: 900, enabled: true },
  { id: 'svc-3', name: 'Threading', category: 'Face', durationMinutes: 10, price: 100, offerPrice: 0 },
  { id: 'svc-4', name: 'Perm', category: 'Hair', durationMinutes: 120, price: 4000, offerPrice: null, enabled: false },
];
const staff = [
  { id: 'st-1', name: 'Meera', role: 'Senior Stylist', status: 'available' },
  { id: 'st-2', name: 'Ravi', role: 'Barber', status: 'available' },
  { id: 'st-3', name: 'Kiran', role: 'Colourist', status: 'leave' },
];
const secondDay = () => offeredDays(new Date())[1]!;
const offeredDaysPath = () => {
  const days = offeredDays(new Date());
  return dayBookingsPath(days[0]!, days[days.length - 1]!);
};
// A day button is named as a person says the day: "Friday, 18 December".
const dayButton = (key: string) => button(weekdayDayMonth(key));
const booking = (stylist: string, status = 'confirmed') => ({
  id: `ap-${stylist}-${status}`,
  clientName: 'Earlier',
  mobile: '1',
  service: 'Haircut',
  stylist,
  date: secondDay(),
  time: '01:30 PM',
  durationMinutes: 30,
  price: 500,
  status,
});

const button = (name: string | RegExp) => screen.getByRole('button', { name });
const field = (label: string) => screen.getByLabelText(label);

function openedWindow() {
  return vi.spyOn(window, 'open').mockReturnValue({ document: document.implementation.createHTMLDocument() } as unknown as Window);
}

// Pasted in one go: typing letter by letter makes the walk slow on a busy machine.
async function typeInto(user: UserEvent, label: string, text: string) {
  await user.click(field(label));
  await user.paste(text);
}

async function fillFirstStep(user: UserEvent) {
  await typeInto(user, 'Customer name', ' Asha ');
  await typeInto(user, 'Phone number', ' 98765 43210 ');
  await typeInto(user, 'Village / Town', 'Anand');
  await user.click(button(/Hair Spa/));
  await user.click(button(/Haircut/));
}

async function chooseSlot(user: UserEvent) {
  await user.click(dayButton(secondDay()));
  await user.click(button('01:30 PM'));
}

describe('BookingWizard', () => {
  it('holds Continue on the first two steps until everything is chosen', async () => {
    const { user } = await renderAsRole('receptionist', <AppointmentsPage />, { services, staff });
    // Step 1: every field and a service; offered services only, a 0 offer at the regular price.
    await screen.findByText('Threading');
    expect(screen.queryByText('Perm')).not.toBeInTheDocument();
    expect(within(button(/Hair Spa/)).getByText('₹1,200').tagName).toBe('S');
    expect(within(button(/Threading/)).getByText(/₹100/).tagName).not.toBe('S');
    expect(button('Back')).toBeDisabled();
    await typeInto(user, 'Customer name', ' Asha ');
    await typeInto(user, 'Phone number', ' 98765 43210 ');
    expect(button('Continue')).toBeDisabled();
    await typeInto(user, 'Village / Town', 'Anand');
    expect(button('Continue')).toBeDisabled();
    await user.click(button(/Hair Spa/));
    await user.click(button(/Haircut/));
    await user.click(button(/Threading/));
    // The 0 offer is charged at the price its card shows.
    expect(screen.getByText('3 selected · 85 min · ₹1,500')).toBeVisible();
    await user.click(button(/Threading/));
    await user.click(button('Continue'));

    // Step 2: fourteen days from today, every slot.
    expect(screen.getByRole('heading', { name: 'Choose a date' })).toBeVisible();
    const days = within(screen.getByRole('group', { name: 'Day' })).getAllByRole('button');
    expect(days).toHaveLength(14);
    expect(days[0]).toHaveAccessibleName(weekdayDayMonth(toDateKey(new Date())));
    for (const day of days) expect(day).toHaveAccessibleName(/^[A-Z][a-z]+day, \d{1,2} [A-Z][a-z]+$/);
    await user.click(button('10:00 AM'));
    expect(button('Continue')).toBeDisabled();
    await user.click(dayButton(secondDay()));
    expect(button('Continue')).toBeEnabled();
  });

  it('books an appointment through the five steps and confirms it on WhatsApp', async () => {
    const open = openedWindow();
    const { core, user } = await renderAsRole('receptionist', <AppointmentsPage />, {
      services,
      staff,
      appointments: [booking('Ravi'), booking('Meera', 'cancelled')],
      settings: { salonName: 'Lunessa' },
    });
    await screen.findByText('Haircut');
    await fillFirstStep(user);
    await user.click(button('Continue'));
    await chooseSlot(user);
    await user.click(button('Continue'));

    // Step 3: Ravi is booked then, Kiran on leave; a cancelled booking frees Meera.
    expect(screen.getByText('Some stylists are currently unavailable and are not shown below.')).toBeVisible();
    expect(screen.queryByRole('button', { name: /Ravi/ })).not.toBeInTheDocument();
    expect(button('Continue')).toBeDisabled();
    await user.click(button(/Meera/));
    await user.click(button('Continue'));

    // Step 4: a method paid at the salon.
    expect(screen.getByText('You’ll pay CASH at the salon. Payment status will be marked pending until settled.')).toBeVisible();
    await user.click(button('UPI'));
    expect(screen.getByText('You’ll pay UPI at the salon. Payment status will be marked pending until settled.')).toBeVisible();
    await user.click(button('Continue'));

    // Step 5: shown as typed.
    expect(screen.getByRole('heading', { name: 'Review & confirm' })).toBeVisible();
    expect(screen.getByText(' Asha ', { normalizer: (text) => text })).toBeVisible();
    expect(screen.getByText(' 98765 43210  · Anand', { normalizer: (text) => text })).toBeVisible();
    expect(screen.getByText('Haircut, Hair Spa')).toBeVisible();
    expect(screen.getByText('75 min · ₹1,400')).toBeVisible();
    await user.click(button('Confirm Appointment'));

    expect(await screen.findByRole('heading', { name: 'Appointment confirmed' })).toBeVisible();
    await waitFor(() => expect(core.tables.get('appointments')).toHaveLength(3));
    const stored = core.tables.get('appointments')?.[2];
    expect(stored).toMatchObject({
      id: expect.stringMatching(/^ap-\d+$/),
      clientName: 'Asha',
      mobile: '98765 43210',
      village: 'Anand',
      service: 'Haircut, Hair Spa',
      stylist: 'Meera',
      date: secondDay(),
      time: '01:30 PM',
      durationMinutes: 75,
      price: 1400,
      status: 'confirmed',
      paymentMethod: 'upi',
      paymentStatus: 'pending',
    });
    await waitFor(() => expect(core.tables.get('whatsapp_log')).toHaveLength(1));
    const [entry] = core.tables.get('whatsapp_log') as { message: string; type: string; status: string }[];
    expect(entry).toMatchObject({ type: 'appointment-confirmation', status: 'sent', customerName: 'Asha', mobile: '98765 43210' });
    expect(entry?.message).toMatch(/^Hi Asha, your appointment at Lunessa is confirmed for \d{1,2} [A-Z][a-z]+ at 01:30 PM with Meera\.$/);
    expect(open).toHaveBeenCalled();

    // A new booking starts over on the same days.
    await user.click(button('Book another appointment'));
    expect(field('Customer name')).toHaveValue('');
    expect(screen.queryByText(/selected ·/)).not.toBeInTheDocument();
    // Only the offered days' bookings were read, never the whole table.
    expect(core.requests('GET', offeredDaysPath()).length).toBeGreaterThan(0);
    expect(core.requests('GET', '/api/data/appointments')).toHaveLength(0);
  });

  it('counts nobody taken until the days\' bookings are in, then sees one stored elsewhere', async () => {
    let release = () => {};
    const setup = (core: FakeCore) => {
      release = core.hold('GET', offeredDaysPath());
    };
    const { core, user } = await renderAsRole('receptionist', <AppointmentsPage />, { services, staff, appointments: [booking('Ravi')] }, { setup });
    await screen.findByText('Haircut');
    await fillFirstStep(user);
    await user.click(button('Continue'));
    await chooseSlot(user);
    await user.click(button('Continue'));
    expect(button(/Ravi/)).toBeVisible();
    release();
    await waitFor(() => expect(screen.queryByRole('button', { name: /Ravi/ })).not.toBeInTheDocument());
    // Booked on another computer: the next reading holds it.
    core.tables.get('appointments')?.push(booking('Meera'));
    window.dispatchEvent(new Event('focus'));
    await waitFor(() => expect(screen.queryByRole('button', { name: /Meera/ })).not.toBeInTheDocument());
    expect(core.requests('GET', '/api/data/appointments')).toHaveLength(0);
  });

  it('keeps Continue off for an unpaid online payment and shows the checkout sentence', async () => {
    const { core, user } = await renderAsRole('owner', <AppointmentsPage />, { services, staff });
    core.override((request) => (request.path === '/api/payments/create-order' ? { status: 200, text: '<!doctype html>' } : undefined));
    await screen.findByText('Haircut');
    await fillFirstStep(user);
    await user.click(button('Continue'));
    await chooseSlot(user);
    await user.click(button('Continue'));
    await user.click(button(/Ravi/));
    await user.click(button('Continue'));
    await user.click(button('Online Payment'));
    expect(button('Continue')).toBeDisabled();
    await user.click(button('Pay ₹1,400 now'));
    expect(
      await screen.findByText('Online payments are not configured yet. Add gateway API keys on the server to enable this.'),
    ).toBeVisible();
    expect(button('Pay ₹1,400 now')).toBeEnabled();
    expect(button('Continue')).toBeDisabled();
    await user.click(button('Cash'));
    expect(screen.queryByText(/not configured/)).not.toBeInTheDocument();
    expect(button('Continue')).toBeEnabled();
  });

  it('lets a guest book: a time just taken is told on the confirm step with everything kept, another is stored as pending', async () => {
    const open = openedWindow();
    const { core, user } = await renderAsRole('signed-out', <AppointmentsPage />, { services, staff, appointments: [booking('Ravi')] });
    await screen.findByText('Haircut');
    await fillFirstStep(user);
    await user.click(button('Continue'));
    await chooseSlot(user);
    await user.click(button('Continue'));
    // A guest cannot read the bookings, so nobody counts as taken.
    expect(button(/Ravi/)).toBeVisible();
    await user.click(button(/Ravi/));
    await user.click(button('Continue'));
    await user.click(button('Continue'));
    await user.click(button('Confirm Appointment'));
    expect(await screen.findByRole('alert')).toHaveTextContent('That time was just taken. Please choose another time.');
    expect(screen.getByRole('heading', { name: 'Review & confirm' })).toBeVisible();
    expect(screen.getByText(' Asha ', { normalizer: (text) => text })).toBeVisible();
    expect(core.tables.get('appointments')).toHaveLength(1);
    expect(open).not.toHaveBeenCalled();

    await user.click(button('Back'));
    await user.click(button('Back'));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    await user.click(button(/Meera/));
    await user.click(button('Continue'));
    await user.click(button('Continue'));
    await user.click(button('Confirm Appointment'));
    expect(await screen.findByRole('heading', { name: 'Appointment confirmed' })).toBeVisible();
    expect(core.tables.get('appointments')).toHaveLength(2);
    expect(core.tables.get('appointments')?.[1]).toMatchObject({ clientName: 'Asha', stylist: 'Meera', status: 'pending' });
    expect(open).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(core.requests('POST', '/api/data/whatsapp_log')).toHaveLength(1));
    expect(core.tables.get('whatsapp_log') ?? []).toEqual([]);
  });

  it('cannot go on when every stylist is taken at the slot', async () => {
    const { user } = await renderAsRole('owner', <AppointmentsPage />, {
      services,
      staff,
      appointments: [booking('Ravi'), booking('Meera', 'no-show')],
    });
    await screen.findByText('Haircut');
    await fillFirstStep(user);
    await user.click(button('Continue'));
    await chooseSlot(user);
    await user.click(button('Continue'));
    expect(screen.getByText('Some stylists are currently unavailable and are not shown below.')).toBeVisible();
    expect(screen.queryByRole('button', { name: /Meera|Ravi|Kiran/ })).not.toBeInTheDocument();
    expect(button('Continue')).toBeDisabled();
  });

  it('moves focus to each new step, so that a booking by keyboard goes on where it is', async () => {
    openedWindow();
    const { user } = await renderAsRole('owner', <AppointmentsPage />, { services, staff });
    await screen.findByText('Haircut');
    await fillFirstStep(user);
    const press = async (name: string) => {
      button(name).focus();
      await user.keyboard('{Enter}');
    };
    await press('Continue');
    expect(screen.getByRole('heading', { name: 'Choose a date' })).toHaveFocus();
    await user.tab();
    expect(document.activeElement).toHaveAccessibleName(weekdayDayMonth(toDateKey(new Date())));
    await user.keyboard('{Enter}');
    await press('01:30 PM');
    await press('Continue');
    expect(button(/Meera/)).toHaveFocus();
    await user.keyboard('{Enter}');
    await press('Continue');
    expect(screen.getByRole('heading', { name: 'Choose a payment method' })).toHaveFocus();
    await press('Continue');
    expect(screen.getByRole('heading', { name: 'Review & confirm' })).toHaveFocus();
    await press('Back');
    expect(screen.getByRole('heading', { name: 'Choose a payment method' })).toHaveFocus();
    await press('Continue');
    await press('Confirm Appointment');
    // The booking is stored first: focus moves once the core has answered, so wait for it there.
    await waitFor(() => expect(screen.getByRole('heading', { name: 'Appointment confirmed' })).toHaveFocus());
    await press('Book another appointment');
    await waitFor(() => expect(field('Customer name')).toHaveFocus());
  });

  it('stays on the review with the core\'s sentence when the booking is refused, and tells the customer nothing', async () => {
    const open = openedWindow();
    const { core, user } = await renderAsRole('owner', <AppointmentsPage />, { services, staff });
    await screen.findByText('Haircut');
    await fillFirstStep(user);
    await user.click(button('Continue'));
    await chooseSlot(user);
    await user.click(button('Continue'));
    await user.click(button(/Meera/));
    await user.click(button('Continue'));
    await user.click(button('Continue'));
    core.refuse('POST', 500, 'Could not read or save data on this device.', '/api/data/appointments');
    await user.click(button('Confirm Appointment'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not read or save data on this device.');
    expect(screen.getByRole('heading', { name: 'Review & confirm' })).toBeVisible();
    expect(screen.queryByRole('heading', { name: 'Appointment confirmed' })).toBeNull();
    expect(open).not.toHaveBeenCalled();
    expect(core.requests('POST', '/api/data/whatsapp_log')).toHaveLength(0);

    await user.click(button('Confirm Appointment'));
    expect(await screen.findByRole('heading', { name: 'Appointment confirmed' })).toBeVisible();
    expect(open).toHaveBeenCalledTimes(1);
  });

  it('lets go of a chosen stylist at a day or time where she is taken, going back and forth', async () => {
    const { user } = await renderAsRole('receptionist', <AppointmentsPage />, { services, staff, appointments: [booking('Ravi')] });
    const thirdDay = offeredDays(new Date())[2]!;
    await screen.findByText('Haircut');
    await fillFirstStep(user);
    await user.click(button('Continue'));
    await user.click(dayButton(secondDay()));
    await user.click(button('10:00 AM'));
    await user.click(button('Continue'));
    await user.click(button(/Ravi/));
    expect(button(/Ravi/)).toHaveAttribute('aria-pressed', 'true');

    // Back to the time Ravi is booked at: he is not kept, and the step cannot go on without a choice.
    await user.click(button('Back'));
    await user.click(button('01:30 PM'));
    await user.click(button('Continue'));
    expect(screen.queryByRole('button', { name: /Ravi/ })).not.toBeInTheDocument();
    expect(button('Continue')).toBeDisabled();
    // Free again at another time, he is not chosen again by himself.
    await user.click(button('Back'));
    await user.click(button('10:00 AM'));
    await user.click(button('Continue'));
    expect(button(/Ravi/)).toHaveAttribute('aria-pressed', 'false');
    expect(button('Continue')).toBeDisabled();

    // The same by a change of day: chosen on the third day at 01:30 PM, let go on the second.
    await user.click(button('Back'));
    await user.click(dayButton(thirdDay));
    await user.click(button('01:30 PM'));
    await user.click(button('Continue'));
    await user.click(button(/Ravi/));
    await user.click(button('Back'));
    await user.click(dayButton(secondDay()));
    await user.click(button('Continue'));
    expect(screen.queryByRole('button', { name: /Ravi/ })).not.toBeInTheDocument();
    expect(button('Continue')).toBeDisabled();
    // A stylist still free where the choice moved stays chosen.
    await user.click(button(/Meera/));
    await user.click(button('Back'));
    await user.click(button('10:00 AM'));
    await user.click(button('Continue'));
    expect(button(/Meera/)).toHaveAttribute('aria-pressed', 'true');
    expect(button('Continue')).toBeEnabled();
  });

  it('books once when the answer to "Confirm Appointment" was lost and it is pressed again', async () => {
    const open = openedWindow();
    const { core, user } = await renderAsRole('owner', <AppointmentsPage />, { services, staff });
    await screen.findByText('Haircut');
    await fillFirstStep(user);
    await user.click(button('Continue'));
    await chooseSlot(user);
    await user.click(button('Continue'));
    await user.click(button(/Meera/));
    await user.click(button('Continue'));
    await user.click(button('Continue'));
    core.loseAnswer('POST', '/api/data/appointments');
    await user.click(button('Confirm Appointment'));
    expect(await screen.findByRole('alert')).toBeVisible();
    expect(core.tables.get('appointments')).toHaveLength(1);
    await user.click(button('Confirm Appointment'));
    expect(await screen.findByRole('heading', { name: 'Appointment confirmed' })).toBeVisible();
    expect(core.tables.get('appointments')).toHaveLength(1);
    expect(open).toHaveBeenCalledTimes(1);
    const [first, retry] = core.requests('POST', '/api/data/appointments').map((request) => JSON.parse(String(request.body)) as { id: string });
    expect(retry?.id).toBe(first?.id);
  });
});
