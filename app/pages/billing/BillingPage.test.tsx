import { act, screen, waitFor, within } from '@testing-library/react';
import { renderAsRole } from '../../testing';
import { BillingPage } from './BillingPage';
import { sampleBill } from './fixtures';
import { NOT_CONFIGURED_MESSAGE } from './onlinePayment';
import type { Bill } from './types';

const services = [
  { id: 'svc-cut', name: 'Haircut', category: 'Hair', price: 999, offerPrice: null, durationMinutes: 45 },
  { id: 'svc-colour', name: 'Global colour', category: 'Hair', price: 2600, offerPrice: 2400, durationMinutes: 120 },
  { id: 'svc-facial', name: 'Gold facial', category: 'Skin', price: 1800, durationMinutes: 60 },
  { id: 'svc-old', name: 'Retired wax', category: 'Wax', price: 300, enabled: false },
  { id: 'svc-thread', name: 'Threading', category: 'Skin', price: 100, offerPrice: 0, durationMinutes: 10 },
];
const staff = [{ id: 'st-1', name: 'Meera', status: 'available' }];
const settings = { salonName: 'Lunessa', taxPercent: 18, invoicePrefix: 'VL' };
const YEAR = String(new Date().getFullYear());

function setup(bills: object[] = [], extra: Record<string, unknown> = {}) {
  return renderAsRole('owner', <BillingPage />, { services, staff, settings, bills, ...extra });
}

const tile = (name: string) => screen.findByRole('button', { name: new RegExp(`^${name}`) });
const collectButton = () => screen.getByRole('button', { name: /Collect & print|Processing…/ });
const storedBills = (core: Awaited<ReturnType<typeof setup>>['core']) => (core.tables.get('bills') ?? []) as Bill[];

async function retype(user: Awaited<ReturnType<typeof setup>>['user'], label: string, text: string) {
  await user.clear(screen.getByLabelText(label));
  await user.type(screen.getByLabelText(label), text);
}

async function fillCustomer(user: Awaited<ReturnType<typeof setup>>['user']) {
  await user.type(screen.getByLabelText('Customer name'), 'Priya Sharma');
  await user.type(screen.getByLabelText('Mobile number'), '98765 43210');
}

describe('BillingPage', () => {
  it('offers enabled services by category, at the offer price, one line per click', async () => {
    const { user } = await setup();
    await tile('Haircut');
    expect(screen.queryByRole('button', { name: /^Retired wax/ })).not.toBeInTheDocument();
    const chips = within(screen.getByRole('group', { name: 'Service categories' })).getAllByRole('button');
    expect(chips.map((chip) => chip.textContent)).toEqual(['All', 'Hair', 'Skin']);

    await user.click(await tile('Global colour'));
    await user.click(await tile('Global colour'));
    expect(screen.getAllByLabelText('Price of Global colour').map((f) => (f as HTMLInputElement).value)).toEqual(['2400', '2400']);
    await user.click(screen.getAllByRole('button', { name: 'Remove Global colour' })[0]!);
    expect(screen.getAllByLabelText('Price of Global colour')).toHaveLength(1);

    // An offer price of 0 means no offer: the tile and the line carry the price, as the cards show it.
    expect(await tile('Threading')).toHaveTextContent('₹100');
    await user.click(await tile('Threading'));
    expect(screen.getByLabelText('Price of Threading')).toHaveValue('100');

    await user.click(screen.getByRole('button', { name: 'Skin' }));
    expect(screen.queryByRole('button', { name: /^Haircut/ })).not.toBeInTheDocument();
    expect(await tile('Gold facial')).toBeVisible();
  });

  it('collects a split payment only once the parts add up, and shows the number the core gave', async () => {
    // The preview counts from the stored numbers; the core's own counter is ahead of them.
    const { user, core } = await setup([sampleBill({ id: 'bill-1', billNumber: `VL-${YEAR}-00041`, date: `${YEAR}-01-02` })]);
    await user.click(await tile('Haircut'));
    await fillCustomer(user);
    await user.selectOptions(screen.getByLabelText('Chair'), 'Meera');
    expect(screen.getByRole('heading', { name: `Bill VL-${YEAR}-00042` })).toBeVisible();
    expect(screen.getByText('+₹180')).toBeVisible();

    await user.click(screen.getByLabelText('Split payment across methods'));
    await user.click(screen.getByRole('button', { name: 'Add payment' }));
    await user.click(screen.getByRole('button', { name: 'Add payment' }));
    await retype(user, 'Amount of payment 1', '500');
    await user.selectOptions(screen.getByLabelText('Method of payment 2'), 'upi');
    await retype(user, 'Amount of payment 2', '678');
    expect(screen.getByText('₹1,178 of ₹1,179 allocated')).toBeVisible();
    expect(collectButton()).toBeDisabled();

    await retype(user, 'Amount of payment 2', '679');
    expect(collectButton()).toBeEnabled();
    // Enter in a field submits the form, as the collect button does.
    await user.type(screen.getByLabelText('Customer name'), '{enter}');

    const banner = await screen.findByText(/collected — ready for the next customer\.$/);
    const stored = storedBills(core).at(-1)!;
    expect(banner).toHaveTextContent(`Bill ${stored.billNumber} collected`);
    expect(stored).toMatchObject({
      customerName: 'Priya Sharma',
      staffName: 'Meera',
      items: [{ serviceId: 'svc-cut', serviceName: 'Haircut', price: 999 }],
      subtotal: 999,
      discount: 0,
      tax: 180,
      totalAmount: 1179,
      paymentMethod: 'other',
      paymentStatus: 'paid',
      amountPaid: 1179,
      splitPayments: [
        { method: 'cash', amount: 500 },
        { method: 'upi', amount: 679 },
      ],
      whatsappSent: false,
    });
    expect(storedBills(core)).toHaveLength(2);
    expect(screen.getByLabelText('Customer name')).toHaveValue('');
  });

  it('leaves out the stylist and split parts of a plain bill', async () => {
    const { user, core } = await setup();
    await user.click(await tile('Gold facial'));
    await fillCustomer(user);
    await user.click(collectButton());
    await screen.findByText(/collected — ready/);
    const stored = storedBills(core)[0]!;
    expect(stored).not.toHaveProperty('staffName');
    expect(stored).not.toHaveProperty('splitPayments');
    expect(stored.paymentMethod).toBe('cash');
  });

  it('keeps a cleared price empty while it is typed, and says why a negative price holds the bill', async () => {
    const { user, core } = await setup();
    await user.click(await tile('Gold facial'));
    await fillCustomer(user);
    const price = screen.getByLabelText('Price of Gold facial');
    await user.clear(price);
    expect(price).toHaveValue('');
    expect(screen.getByText('Subtotal').nextSibling).toHaveTextContent('₹0');
    await user.type(price, '450');
    expect(price).toHaveValue('450');

    await retype(user, 'Price of Gold facial', '-450');
    expect(collectButton()).toBeDisabled();
    expect(price).toHaveAccessibleDescription('Enter 0 or more.');
    await retype(user, 'Price of Gold facial', '450');
    expect(price).not.toHaveAccessibleDescription();
    await user.click(collectButton());
    await screen.findByText(/collected — ready/);
    expect(storedBills(core)[0]!.items[0]!.price).toBe(450);
  });

  it('keeps the form and says so when the core refuses the bill', async () => {
    const { user, core } = await setup();
    core.override((request) =>
      request.method === 'POST' ? { status: 500, body: { error: 'Could not read or save data on this device.' } } : undefined,
    );
    await user.click(await tile('Haircut'));
    await fillCustomer(user);
    await user.click(collectButton());
    expect(
      await screen.findByText('The bill could not be saved. Check the connection and try again — nothing was lost from the form.'),
    ).toBeVisible();
    expect(screen.getByLabelText('Customer name')).toHaveValue('Priya Sharma');
    expect(screen.getAllByLabelText('Price of Haircut')).toHaveLength(1);
  });

  it('stores a bill whose answer was lost once: the retry finds it stored and shows it collected', async () => {
    const { user, core } = await setup();
    await user.click(await tile('Haircut'));
    await fillCustomer(user);
    core.loseAnswer('POST', '/api/data/bills');
    await user.click(collectButton());
    expect(
      await screen.findByText('The bill could not be saved. Check the connection and try again — nothing was lost from the form.'),
    ).toBeVisible();
    expect(storedBills(core)).toHaveLength(1);
    await user.click(collectButton());
    const [stored] = storedBills(core);
    expect(await screen.findByText(`Bill ${stored!.billNumber} collected — ready for the next customer.`)).toBeVisible();
    expect(storedBills(core)).toHaveLength(1);
    const [first, retry] = core.requests('POST', '/api/data/bills').map((request) => JSON.parse(String(request.body)) as Bill);
    expect(retry!.id).toBe(first!.id);
    expect(screen.getByLabelText('Customer name')).toHaveValue('');
    // The next bill is a bill of its own.
    await user.click(await tile('Haircut'));
    await fillCustomer(user);
    await user.click(collectButton());
    await waitFor(() => expect(storedBills(core)).toHaveLength(2));
    expect(new Set(storedBills(core).map((bill) => bill.id)).size).toBe(2);
  });

  it('stores nothing when the online checkout is not configured', async () => {
    const { user, core } = await setup();
    // The loopback server answers the payment path with its start page.
    core.override((request) => (request.path.startsWith('/api/payments/') ? { text: '<!doctype html><html></html>' } : undefined));
    await user.click(await tile('Haircut'));
    await fillCustomer(user);
    await user.click(screen.getByRole('button', { name: 'Online Payment' }));
    await user.click(collectButton());
    expect(await screen.findByText(NOT_CONFIGURED_MESSAGE)).toBeVisible();
    expect(storedBills(core)).toHaveLength(0);
  });

  it('toggles a bill between paid and pending, and deletes only after a yes', async () => {
    const partial = sampleBill({ id: 'bill-1', paymentStatus: 'partial', amountPaid: 100 });
    const { user, core } = await setup([partial]);
    await user.click(await screen.findByRole('button', { name: `Mark ${partial.billNumber} as paid` }));
    await waitFor(() => expect(storedBills(core)[0]).toMatchObject({ paymentStatus: 'paid', amountPaid: partial.totalAmount }));
    // The badge says what a press does now: a paid bill is reopened by it.
    expect(screen.getByRole('button', { name: `Mark ${partial.billNumber} as pending` })).toHaveTextContent('Paid');

    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    await user.click(screen.getByRole('button', { name: `Delete bill ${partial.billNumber}` }));
    expect(confirm).toHaveBeenCalledWith(`Delete bill ${partial.billNumber}? This cannot be undone.`);
    expect(storedBills(core)).toHaveLength(1);
    confirm.mockReturnValue(true);
    await user.click(screen.getByRole('button', { name: `Delete bill ${partial.billNumber}` }));
    await waitFor(() => expect(storedBills(core)).toHaveLength(0));
  });

  it('reads the past bills a block at a time from the core, never the whole bills table, and puts a refused change back', async () => {
    const many = Array.from({ length: 250 }, (_, i) =>
      sampleBill({ id: `bill-${100 + i}`, billNumber: `VL-2026-${String(i + 1).padStart(5, '0')}`, customerName: `Client ${i}`, date: '2026-03-05' }),
    );
    const { user, core } = await setup(many);
    // A test window has no layout, so which rows are drawn is the list's choice: any will do.
    const [first] = await screen.findAllByRole('button', { name: /^Mark VL-2026-\d{5} as pending$/ });
    const name = first?.getAttribute('aria-label') ?? '';
    expect(await screen.findByRole('heading', { name: 'Bill VL-2026-00251' })).toBeVisible();
    expect(core.requests('GET', '/api/data/bills')).toHaveLength(0);
    const asked = core.requests('GET', '/api/figures/bills').map((request) => new URL(request.path, 'http://core.test').searchParams);
    expect(asked.length).toBeGreaterThan(0);
    for (const query of asked) expect(Number(query.get('count'))).toBeLessThanOrEqual(100);

    core.refuse('PUT', 403, 'You do not have permission to do that.');
    await user.click(screen.getByRole('button', { name }));
    expect(await screen.findByText('You do not have permission to do that.')).toBeVisible();
    expect(screen.getByRole('button', { name })).toHaveTextContent('Paid');
  });

  it('on the desktop saves the PDF through the save dialog, then opens WhatsApp, and only then marks the bill', async () => {
    const invoke = vi.fn(async (command: string) => (command === 'plugin:dialog|save' ? '/home/s/bill.pdf' : null));
    window.__VELMORA_HOST__ = { invoke, channel: vi.fn() };
    const bill = sampleBill({ id: 'bill-1' });
    const { user, core } = await setup([bill]);
    await user.click(await screen.findByRole('button', { name: /^Send Bill on WhatsApp for / }));
    expect(
      await screen.findByText('Saved the bill PDF to /home/s/bill.pdf and opened WhatsApp — attach it in the chat and send.'),
    ).toBeVisible();
    expect(invoke).toHaveBeenCalledWith(
      'plugin:dialog|save',
      { options: { defaultPath: `${bill.billNumber}.pdf`, title: 'Save bill PDF' } },
      undefined,
    );
    const text = encodeURIComponent(`Bill ${bill.billNumber} from Lunessa`);
    await waitFor(() => expect(invoke).toHaveBeenCalledWith('plugin:opener|open_url', { url: expect.stringContaining(text) }, undefined));
    await waitFor(() => expect(storedBills(core)[0]?.whatsappSent).toBe(true));
    await waitFor(() => expect(core.tables.get('whatsapp_log')?.[0]).toMatchObject({ type: 'bill', mobile: bill.mobile }));
  });

  it.each([
    {
      what: 'the PDF cannot be written',
      answer: (command: string) => {
        if (command === 'plugin:fs|write_file') throw new Error('No space left on the disk.');
        return command === 'plugin:dialog|save' ? '/home/s/bill.pdf' : null;
      },
      note: 'Could not save the bill PDF on this device.',
      opened: 0,
      logged: undefined,
    },
    {
      what: 'no program opens the WhatsApp link',
      answer: (command: string) => {
        if (command === 'plugin:opener|open_url') throw new Error('No program on this computer could open the link.');
        return command === 'plugin:dialog|save' ? '/home/s/bill.pdf' : null;
      },
      note: 'Saved the bill PDF to /home/s/bill.pdf, but WhatsApp could not be opened.',
      opened: 1,
      logged: 'failed',
    },
  ])('on the desktop, when $what, says so once and does not mark the bill as sent', async ({ answer, note, opened, logged }) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const invoke = vi.fn(async (command: string) => answer(command));
    window.__VELMORA_HOST__ = { invoke, channel: vi.fn() };
    const { user, core } = await setup([sampleBill({ id: 'bill-1' })]);
    await user.click(await screen.findByRole('button', { name: /^Send Bill on WhatsApp for / }));
    expect(await screen.findByText(note)).toBeVisible();
    const commands = invoke.mock.calls.map((call: unknown[]) => call[0]);
    expect(commands.filter((command) => command === 'plugin:dialog|save')).toHaveLength(1);
    expect(commands.filter((command) => command === 'plugin:opener|open_url')).toHaveLength(opened);
    if (logged) await waitFor(() => expect(core.tables.get('whatsapp_log')?.[0]).toMatchObject({ status: logged }));
    expect(storedBills(core)[0]?.whatsappSent).toBe(false);
    expect(screen.queryByText(/✓ WhatsApp sent/)).toBeNull();
  });

  it('on the desktop "Download PDF" asks where to save and says where the file went', async () => {
    const invoke = vi.fn(async (command: string) => (command === 'plugin:dialog|save' ? '/home/s/Downloads/VL.pdf' : null));
    window.__VELMORA_HOST__ = { invoke, channel: vi.fn() };
    const bill = sampleBill({ id: 'bill-1' });
    const { user, core } = await setup([bill]);
    await user.click(await screen.findByRole('button', { name: /^Download PDF of / }));
    expect(await screen.findByText('Saved the bill PDF to /home/s/Downloads/VL.pdf.')).toBeVisible();
    expect(invoke).toHaveBeenCalledWith('plugin:fs|write_file', expect.any(Uint8Array), {
      headers: { path: encodeURIComponent('/home/s/Downloads/VL.pdf'), options: 'undefined' },
    });
    expect(storedBills(core)[0]?.whatsappSent).toBe(false);
  });

  it('on the desktop, with the save dialog cancelled, sends the bill as text without asking again', async () => {
    const invoke = vi.fn(async () => null);
    window.__VELMORA_HOST__ = { invoke, channel: vi.fn() };
    const bill = sampleBill({ id: 'bill-1' });
    const { user, core } = await setup([bill]);
    await user.click(await screen.findByRole('button', { name: /^Send Bill on WhatsApp for / }));
    expect(await screen.findByText('Opened WhatsApp with the bill as text — tap Send in the chat.')).toBeVisible();
    const commands = invoke.mock.calls.map((call: unknown[]) => call[0]);
    expect(commands.filter((command) => command === 'plugin:dialog|save')).toHaveLength(1);
    await waitFor(() => expect(storedBills(core)[0]?.whatsappSent).toBe(true));
  });

  it.each([
    ['the browser cannot share files', false],
  ])('falls back to a WhatsApp text and a download when %s', async (_, desktop) => {
    const invoke = vi.fn(async () => null);
    if (desktop) window.__VELMORA_HOST__ = { invoke, channel: vi.fn() };
    // In the browser the chat opens in an empty window that follows a link; the PDF downloads through a link.
    const chat = document.implementation.createHTMLDocument();
    vi.stubGlobal('open', vi.fn(() => ({ opener: null, document: chat, close: () => undefined }) as unknown as Window));
    Object.assign(URL, { createObjectURL: vi.fn(() => 'blob:bill'), revokeObjectURL: vi.fn() });
    const followed: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      followed.push(this);
    });
    const bill = sampleBill({ id: 'bill-1', date: '2025-06-30' });
    const { user, core } = await setup([bill]);
    await user.click(await screen.findByRole('button', { name: /^Send Bill on WhatsApp for / }));

    expect(await screen.findByText('Opened WhatsApp + downloaded the bill PDF — attach it in the chat and send.')).toBeVisible();
    expect(followed.map((a) => a.download)).toContain(`${bill.billNumber}.pdf`);
    const text = encodeURIComponent(`Bill ${bill.billNumber} from Lunessa`);
    if (desktop) {
      await waitFor(() => expect(invoke).toHaveBeenCalledWith('plugin:opener|open_url', { url: expect.stringContaining(text) }, undefined));
    } else {
      expect(followed.find((a) => a.href.startsWith('https://wa.me/'))?.href).toContain(text);
    }
    await waitFor(() => expect(storedBills(core)[0]?.whatsappSent).toBe(true));
    await waitFor(() => expect(core.tables.get('whatsapp_log')?.[0]).toMatchObject({ type: 'bill', mobile: bill.mobile }));
    expect(screen.getByRole('button', { name: /^Resend Bill on WhatsApp for / })).toBeVisible();
  });

  it('asks for a usable number before sending, and does not mark the bill', async () => {
    const { user, core } = await setup([sampleBill({ id: 'bill-1', mobile: 'none' })]);
    await user.click(await screen.findByRole('button', { name: /^Send Bill on WhatsApp for / }));
    expect(await screen.findByText('Enter a valid mobile number first.')).toBeVisible();
    expect(storedBills(core)[0]?.whatsappSent).toBe(false);
  });
});

// Node reads TZ afresh whenever it is assigned.
declare const process: { env: Record<string, string | undefined> };

// Around midnight at the turn of the year the UTC day is another day, and another year.
describe.each(['Asia/Kolkata', 'America/New_York'])('a new bill in %s', (zone) => {
  let saved: string | undefined;
  beforeAll(() => {
    saved = process.env.TZ;
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });

  it.each([
    ['00:30 on 1 January', () => new Date(2027, 0, 1, 0, 30), '2027-01-01'],
    ['23:30 on 31 December', () => new Date(2026, 11, 31, 23, 30), '2026-12-31'],
  ])('is dated on the local day at %s, also after Park', async (_, localTime, day) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(localTime());
    const { user } = await setup();
    expect(screen.getByLabelText('Date')).toHaveValue(day);
    expect(await screen.findByRole('heading', { name: `Bill VL-${day.slice(0, 4)}-00001` })).toBeVisible();
    await retype(user, 'Date', '2026-06-01');
    await user.click(screen.getByRole('button', { name: 'Park' }));
    expect(screen.getByLabelText('Date')).toHaveValue(day);
  });

  it('dates a bill opened before midnight and collected after it on the day it is collected', async () => {
    vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval'] });
    vi.setSystemTime(new Date(2026, 11, 31, 23, 58));
    const bills = [sampleBill({ id: 'bill-1', billNumber: 'VL-2026-00007', date: '2026-12-30' })];
    const { user, core } = await setup(bills);
    expect(screen.getByLabelText('Date')).toHaveValue('2026-12-31');
    await user.click(await tile('Haircut'));
    await fillCustomer(user);
    expect(await screen.findByRole('heading', { name: 'Bill VL-2026-00008' })).toBeVisible();
    // The page stays open past midnight: the day and the series follow the clock.
    vi.setSystemTime(new Date(2027, 0, 1, 0, 3));
    act(() => vi.advanceTimersByTime(60_000));
    expect(screen.getByLabelText('Date')).toHaveValue('2027-01-01');
    expect(await screen.findByRole('heading', { name: 'Bill VL-2027-00001' })).toBeVisible();
    await user.click(collectButton());
    await screen.findByText(/collected — ready/);
    expect(storedBills(core).at(-1)).toMatchObject({ date: '2027-01-01', billNumber: 'VL-2027-00001' });
  });

  it('saves a bill opened before midnight on the new day even when collected before the page looked at the clock again', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 11, 31, 23, 58));
    const { user, core } = await setup();
    await user.click(await tile('Haircut'));
    await fillCustomer(user);
    vi.setSystemTime(new Date(2027, 0, 1, 0, 0, 5));
    await user.click(collectButton());
    await screen.findByText(/collected — ready/);
    expect(storedBills(core).at(-1)).toMatchObject({ date: '2027-01-01', billNumber: 'VL-2027-00001' });
  });
});
