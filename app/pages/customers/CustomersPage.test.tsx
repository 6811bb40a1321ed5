import { act, screen, waitFor, within } from '@testing-library/react';
import { vi } from 'vitest';
import type { Appointment, Bill, Customer } from '../../data/rows';
import { renderAsRole } from '../../testing';
import { CustomersPage } from './CustomersPage';
import { HISTORY_NOT_READ } from './useCustomersPage';

const priya: Customer = { id: 'cust-1', name: 'Priya Sharma', mobile: '98765 43210', createdAt: '2025-01-01T00:00:00.000Z' };
const appointment = (id: string, clientName: string, mobile: string, date: string, price: number): Appointment => ({
  id,
  clientName,
  mobile,
  service: 'Haircut',
  stylist: 'Asha',
  date,
  time: '10:00 AM',
  durationMinutes: 30,
  price,
  status: 'completed',
});
const bill: Bill = {
  id: 'bill-1',
  billNumber: 'VL-2025-00001',
  customerName: 'priya sharma',
  mobile: '98765 43210',
  items: [{ serviceId: 'svc-1', serviceName: 'Facial', price: 1500 }],
  subtotal: 1500,
  discount: 0,
  tax: 0,
  totalAmount: 1500,
  date: '2025-03-09T18:30:00.000Z',
  paymentMethod: 'upi',
  paymentStatus: 'paid',
  amountPaid: 1500,
  whatsappSent: false,
};
const tables = {
  customers: [priya],
  appointments: [
    appointment('ap-1', ' PRIYA sharma', '98765 43210', '2025-03-01', 500),
    appointment('ap-2', 'Priya Sharma', '98765 43210', '2025-02-01', 500),
    appointment('ap-3', 'Priya Sharma', '11111 22222', '2025-01-05', 300),
    appointment('ap-4', 'Ravi', '90000 00001', '', 200),
  ],
  bills: [bill],
};

async function openPage(seed: Record<string, unknown[]> = tables) {
  const view = await renderAsRole('owner', <CustomersPage />, seed);
  if ((seed.customers?.length ?? 0) + (seed.appointments?.length ?? 0) > 0) await screen.findByText('CUST-0003');
  return view;
}

const table = () => screen.getByRole('table', { name: 'Customers' });
const shownIds = () => within(table()).queryAllByText(/^CUST-\d+$/).map((cell) => cell.textContent);
const rowOf = (customerId: string) => within(within(table()).getByText(customerId).closest('tr')!);
const chips = () => within(screen.getByRole('group', { name: 'Show customers' })).getAllByRole('button').map((b) => b.textContent);

describe('CustomersPage', () => {
  it('lists the merged customers with their figures; search narrows the table, not the chip counts', async () => {
    const { user } = await openPage();
    const first = within(screen.getByText('CUST-0001').closest('tr')!);
    expect(first.getByText('Priya Sharma')).toBeVisible();
    expect(first.getByText('9 Mar 2025')).toBeVisible();
    expect(first.getByText('₹2,500')).toBeVisible();
    expect(chips()).toEqual(['All · 3', 'New · 2', 'Returning · 1', 'High-value · 1']);

    await user.type(screen.getByRole('searchbox', { name: 'Search customers' }), ' 22222');
    // The list before stays shown until the last search's answer arrives.
    await waitFor(() => expect(shownIds()).toEqual(['CUST-0002']));
    expect(chips()).toEqual(['All · 3', 'New · 2', 'Returning · 1', 'High-value · 1']);
    await user.click(screen.getByRole('button', { name: 'Returning · 1' }));
    expect(await screen.findByText('No customers match this filter yet.')).toBeVisible();
  });

  it('checks the form, refuses a mobile a record has, and adds a new customer', async () => {
    const { user, core } = await openPage();
    await user.click(screen.getByRole('button', { name: 'Add customer' }));
    await user.type(screen.getByLabelText('Name'), '   {Enter}');
    expect(screen.getByRole('alert')).toHaveTextContent('Name is required.');
    await user.type(screen.getByLabelText('Name'), 'Meena');
    await user.click(screen.getAllByRole('button', { name: 'Add customer' }).at(-1)!);
    expect(screen.getByRole('alert')).toHaveTextContent('Mobile number is required.');
    await user.type(screen.getByLabelText('Mobile'), ' 98765 43210 {Enter}');
    expect(screen.getByRole('alert')).toHaveTextContent('A customer with this mobile number already exists.');
    expect(screen.getByLabelText('Mobile')).toHaveValue(' 98765 43210 ');

    await user.clear(screen.getByLabelText('Mobile'));
    await user.type(screen.getByLabelText('Mobile'), '90000 00009');
    await user.type(screen.getByLabelText('Village'), ' Wadi {Enter}');
    expect(await within(table()).findByText('Meena')).toBeVisible();
    expect(screen.queryByRole('heading', { name: 'Add a customer' })).toBeNull();
    await waitFor(() =>
      expect(core.tables.get('customers')).toContainEqual(expect.objectContaining({ name: 'Meena', mobile: '90000 00009', village: 'Wadi' })),
    );
  });

  it.each([
    ['an add', 'POST', 'Add customer', 'Meena'],
    ['an edit', 'PUT', 'Edit Priya Sharma', 'Priya S.'],
  ])("brings back what was typed with the core's sentence when %s is refused", async (_, method, opener, name) => {
    const { user, core } = await openPage();
    core.refuse(method, 413, 'Row is too large.');
    await user.click(screen.getAllByRole('button', { name: opener })[0]!);
    await user.clear(screen.getByLabelText('Name'));
    await user.type(screen.getByLabelText('Name'), name);
    if (method === 'POST') await user.type(screen.getByLabelText('Mobile'), '90000 00009');
    await user.type(screen.getByLabelText('Village'), 'Wadi{Enter}');
    expect(await screen.findByText('Row is too large.', { selector: '[role=alert]' })).toBeVisible();
    expect(screen.getByLabelText('Name')).toHaveValue(name);
    expect(screen.getByLabelText('Village')).toHaveValue('Wadi');
    expect(within(table()).queryByText(name)).toBeNull();
    expect(screen.queryByText(`Added ${name}.`)).toBeNull();
  });

  it.each([
    ['at once', false],
    ['after a re-read has brought the customer in', true],
  ])('adds a customer whose answer was lost once when the form is sent again %s', async (_, reread) => {
    const { user, core } = await openPage();
    core.loseAnswer('POST', '/api/data/customers');
    await user.click(screen.getByRole('button', { name: 'Add customer' }));
    await user.type(screen.getByLabelText('Name'), 'Meena');
    await user.type(screen.getByLabelText('Mobile'), '90000 00009{Enter}');
    expect(await screen.findByRole('alert')).toBeVisible();
    expect(screen.getByLabelText('Name')).toHaveValue('Meena');
    if (reread) {
      act(() => void window.dispatchEvent(new Event('focus')));
      expect(await within(table()).findByText('Meena')).toBeVisible();
    }
    await user.click(screen.getAllByRole('button', { name: 'Add customer' }).at(-1)!);
    expect(await screen.findByText('Added Meena.')).toBeVisible();
    const stored = (core.tables.get('customers') as { name: string }[]).filter((row) => row.name === 'Meena');
    expect(stored).toHaveLength(1);
    expect(within(table()).getAllByText('Meena')).toHaveLength(1);
  });

  it("keeps the bookings and bills when the profile's delete is refused", async () => {
    vi.stubGlobal('confirm', vi.fn(() => true));
    const { user, core } = await openPage();
    core.refuse('DELETE', 403, 'You do not have permission to do that.');
    await user.click(rowOf('CUST-0001').getByRole('button', { name: 'Delete Priya Sharma' }));
    expect(await screen.findByText('You do not have permission to do that.')).toBeVisible();
    expect(shownIds()).toEqual(['CUST-0001', 'CUST-0002', 'CUST-0003']);
    expect(core.requests('DELETE', '/api/data/appointments')).toHaveLength(0);
    expect(core.requests('DELETE', '/api/data/bills')).toHaveLength(0);
  });

  it('opens a row without a record in add mode with its values', async () => {
    const { user } = await openPage();
    await user.click(screen.getByRole('button', { name: 'Edit Ravi' }));
    expect(screen.getByRole('heading', { name: 'Add a customer' })).toBeVisible();
    expect(screen.getByLabelText('Mobile')).toHaveValue('90000 00001');
  });

  it('deletes the record, appointments and bills of the row only after a yes', async () => {
    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    const { user, core } = await openPage();
    await user.click(rowOf('CUST-0001').getByRole('button', { name: 'Delete Priya Sharma' }));
    await waitFor(() => expect(confirm).toHaveBeenCalledTimes(1));
    expect(confirm).toHaveBeenCalledWith(
      'Delete Priya Sharma? This removes their profile and all their bookings/bills — it cannot be undone.',
    );
    expect(core.sent.filter((request) => request.method === 'DELETE')).toHaveLength(0);

    confirm.mockReturnValue(true);
    await user.click(rowOf('CUST-0001').getByRole('button', { name: 'Delete Priya Sharma' }));
    await waitFor(() => expect(shownIds()).toEqual(['CUST-0001', 'CUST-0002']));
    expect(core.requests('DELETE', '/api/data/customers?id=cust-1')).toHaveLength(1);
    expect(core.requests('DELETE', '/api/data/appointments?id=ap-1')).toHaveLength(1);
    expect(core.requests('DELETE', '/api/data/appointments?id=ap-2')).toHaveLength(1);
    expect(core.requests('DELETE', '/api/data/bills?id=bill-1')).toHaveLength(1);
    // The same name under another mobile is another customer.
    expect(core.requests('DELETE', '/api/data/appointments?id=ap-3')).toHaveLength(0);
  });

  it.each([
    ['everything goes', false, 'Deleted Priya Sharma.', ['CUST-0001', 'CUST-0002']],
    [
      'the bill is refused',
      true,
      'Deleted Priya Sharma’s profile and 2 bookings. 1 bill was refused: You do not have permission to do that.',
      ['CUST-0001', 'CUST-0002', 'CUST-0003'],
    ],
  ])('says what was deleted when %s', async (_, refuseBill, text, ids) => {
    vi.stubGlobal('confirm', vi.fn(() => true));
    const { user, core } = await openPage();
    if (refuseBill) core.refuse('DELETE', 403, 'You do not have permission to do that.', '/api/data/bills');
    await user.click(rowOf('CUST-0001').getByRole('button', { name: 'Delete Priya Sharma' }));
    expect(await screen.findByText(text)).toBeVisible();
    // A bill that stayed brings its customer back as a row of its own.
    await waitFor(() => expect(shownIds()).toEqual(ids));
    // The profile first, then the bookings and the bills.
    const deletes = core.sent.filter((request) => request.method === 'DELETE').map((request) => request.path.split('?')[0]);
    expect(deletes).toEqual(['/api/data/customers', '/api/data/appointments', '/api/data/appointments', '/api/data/bills']);
  });

  it('deletes nothing and says so when the customer’s bookings and bills cannot be read', async () => {
    vi.stubGlobal('confirm', vi.fn(() => true));
    const { user, core } = await openPage();
    core.refuse('GET', 503, 'The salon data could not be read.', '/api/figures/customer');
    await user.click(rowOf('CUST-0001').getByRole('button', { name: 'Delete Priya Sharma' }));
    expect(await screen.findByText(HISTORY_NOT_READ)).toBeVisible();
    expect(core.sent.filter((request) => request.method === 'DELETE')).toHaveLength(0);
  });

  it('shows the profile by mobile, sends the thank-you once and books through navigation', async () => {
    const chat = { opener: null, close: vi.fn(), document: { body: { appendChild: vi.fn() }, createElement: () => ({ click: vi.fn() }) } };
    const open = vi.fn(() => chat);
    vi.stubGlobal('open', open);
    const { user, core, navigate } = await openPage();
    await user.click(screen.getByRole('button', { name: /^Priya Sharma\s*CUST-0001$/ }));
    const drawer = await screen.findByRole('dialog', { name: 'Priya Sharma' });
    expect(within(drawer).getByText('98765 43210 · Customer since Feb 2025')).toBeVisible();
    const entries = within(drawer).getAllByRole('listitem');
    expect(entries.map((li) => within(li).getByText(/·/).textContent)).toEqual(['UPI · 9 Mar 2025', 'Asha · 1 Mar 2025', 'Asha · 1 Feb 2025']);
    expect(within(entries[0]!).getByText('Facial')).toBeVisible();
    expect(within(entries[1]!).getByText('Completed')).toBeVisible();

    const whatsApp = within(drawer).getByRole('button', { name: 'WhatsApp' });
    await user.dblClick(whatsApp);
    expect(await within(drawer).findByText('Sent on WhatsApp.')).toBeVisible();
    expect(open).toHaveBeenCalledTimes(1);
    await waitFor(() =>
      expect(core.tables.get('whatsapp_log')).toContainEqual(
        expect.objectContaining({ type: 'promotional', mobile: '98765 43210', message: 'Hi Priya Sharma, thanks for being a valued customer!' }),
      ),
    );
    await user.click(within(drawer).getByRole('button', { name: 'Book' }));
    expect(navigate).toHaveBeenCalledWith('appointments');
  });

  it('closes the profile from its dimmed backdrop, a button of its own name', async () => {
    const { user } = await openPage();
    await user.click(screen.getByRole('button', { name: /^Priya Sharma\s*CUST-0001$/ }));
    await screen.findByRole('dialog', { name: 'Priya Sharma' });
    const backdrop = screen.getByRole('button', { name: 'Close profile' });
    expect(backdrop).toHaveClass('bg-black/60');
    await user.click(backdrop);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('shows the empty state only while there is no customer and the form is closed', async () => {
    const { user } = await openPage({});
    expect(await screen.findByText('Client profiles, visit history, and contact details will live here.')).toBeVisible();
    await user.click(screen.getAllByRole('button', { name: 'Add customer' })[0]!);
    expect(screen.getByText('No customers match this filter yet.')).toBeVisible();
  });

  it('shows no part counts, no rows and no empty state while the core merges the customers, and reads no whole table', async () => {
    let release = () => {};
    const { core } = await renderAsRole('owner', <CustomersPage />, tables, {
      setup: (held) => {
        release = held.hold('GET', '/api/figures/customers');
      },
    });
    await waitFor(() => expect(chips().every((chip) => chip?.endsWith(' · —'))).toBe(true));
    expect(screen.queryByRole('table', { name: 'Customers' })).toBeNull();
    expect(screen.queryByText('Client profiles, visit history, and contact details will live here.')).toBeNull();
    release();
    await waitFor(() => expect(within(table()).getAllByText('Priya Sharma')[0]).toBeVisible());
    expect(chips().some((chip) => chip?.endsWith(' · —'))).toBe(false);
    for (const table of ['customers', 'appointments', 'bills']) expect(core.requests('GET', `/api/data/${table}`)).toHaveLength(0);
    const asked = new URL(core.requests('GET', '/api/figures/customers')[0]!.path, 'http://core');
    expect(asked.searchParams.get('locale')).toBe(new Intl.Collator().resolvedOptions().locale);
  });

  it('reads the customer records once a form opens, and a save sent before they are read waits for them', async () => {
    const { user, core } = await openPage();
    expect(core.requests('GET', '/api/data/customers')).toHaveLength(0);
    const release = core.hold('GET', '/api/data/customers');
    await user.click(screen.getByRole('button', { name: 'Add customer' }));
    await user.type(screen.getByLabelText('Name'), 'Meena');
    await user.type(screen.getByLabelText('Mobile'), '98765 43210{Enter}');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(core.requests('POST', '/api/data/customers')).toHaveLength(0);
    release();
    expect(await screen.findByRole('alert')).toHaveTextContent('A customer with this mobile number already exists.');
    expect(core.requests('POST', '/api/data/customers')).toHaveLength(0);
  });
});
