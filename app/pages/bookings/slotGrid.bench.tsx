// The slot grid with 10,000 appointments stored: the script time of one choice of
// day or slot, from the click to the rendered free stylists. Measured, never asserted.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { bench, describe } from 'vitest';
import { AdminNavigationProvider } from '../../data/providers/AdminNavigationProvider';
import { AppProviders } from '../../shell/App';
import { fakeCore, OWNER } from '../../testing';
import type { Appointment } from './appointment';
import { AppointmentsPage } from './AppointmentsPage';
import { bookedNamesBySlot, freeStylists, offeredDays, takenStylistIds } from './bookingRules';
import { TIME_SLOTS } from './timeSlots';

const STORED = 10_000;
const days = offeredDays(new Date());
const staff = Array.from({ length: 25 }, (_, i) => ({ id: `st-${i + 1}`, name: `Stylist ${i + 1}`, role: 'Stylist', status: 'available' as const }));
const services = [{ id: 'svc-1', name: 'Haircut', category: 'Hair', durationMinutes: 30, price: 500, offerPrice: null }];
// Most of them on the day the bench chooses, the rest spread over the other days.
const appointments: Appointment[] = Array.from({ length: STORED }, (_, i) => ({
  id: `ap-${1_700_000_000_000 + i}`,
  clientName: `Customer ${i}`,
  mobile: '98765 43210',
  service: 'Haircut',
  stylist: `Stylist ${(i % 25) + 1}`,
  date: i % 10 === 0 ? days[(i % 13) + 1]! : days[0]!,
  time: TIME_SLOTS[i % TIME_SLOTS.length]!,
  durationMinutes: 30,
  price: 500,
  status: i % 7 === 0 ? 'cancelled' : 'confirmed',
}));

describe('rules over 10,000 stored appointments', () => {
  const index = bookedNamesBySlot(appointments, days);
  bench('index them by day and slot (each re-read of the list)', () => {
    bookedNamesBySlot(appointments, days);
  });
  let n = 0;
  bench('free stylists of one day and slot (each choice)', () => {
    freeStylists(staff, takenStylistIds(index, staff, days[0]!, TIME_SLOTS[n++ % TIME_SLOTS.length]!));
  });
});

// The page is opened once per task and walked to the day and slot step.
async function openSlotGrid(): Promise<() => void> {
  const core = fakeCore({ accounts: [OWNER], tables: { appointments, services, staff } });
  core.signIn(OWNER.id);
  const { unmount } = render(
    <AppProviders>
      <AdminNavigationProvider navigate={() => undefined}>
        <AppointmentsPage />
      </AdminNavigationProvider>
    </AppProviders>,
  );
  await waitFor(() => screen.getByRole('button', { name: /Haircut/ }), { timeout: 20_000 });
  await waitFor(() => {
    if (core.requests('GET', '/api/data/appointments').length === 0) throw new Error('not read yet');
  });
  fireEvent.change(screen.getByLabelText('Customer name'), { target: { value: 'Asha' } });
  fireEvent.change(screen.getByLabelText('Phone number'), { target: { value: '98765 43210' } });
  fireEvent.change(screen.getByLabelText('Village / Town'), { target: { value: 'Anand' } });
  fireEvent.click(screen.getByRole('button', { name: /Haircut/ }));
  fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
  fireEvent.click(screen.getByRole('button', { name: days[0] }));
  return unmount;
}

// The buttons are looked up once: a role query over the page would cost more than the choice.
function clickBench(name: string, labels: readonly string[]) {
  let close: () => void = () => undefined;
  let buttons: HTMLElement[] = [];
  let n = 0;
  bench(
    name,
    () => {
      act(() => {
        fireEvent.click(buttons[n++ % buttons.length]!);
      });
    },
    {
      setup: async () => {
        close = await openSlotGrid();
        buttons = labels.map((label) => screen.getByRole('button', { name: label }));
      },
      teardown: () => close(),
    },
  );
}

describe('the wizard with 10,000 appointments stored', () => {
  clickBench('choose a slot', TIME_SLOTS);
  clickBench('choose a day', days);
});
