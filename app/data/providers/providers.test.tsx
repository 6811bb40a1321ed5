import { act, renderHook, waitFor } from '@testing-library/react';
import type { ComponentType, ReactNode } from 'react';
import { toDateKey } from '../../shell/dates';
import { sampleBill } from '../../pages/billing/fixtures';
import type { Row } from '../dataApi';
import { ownerCore } from '../../testing';
import { DEFAULT_SETTINGS } from '../settings';
import { useAdminNavigation } from './AdminNavigationProvider';
import { AppointmentsProvider, useAppointments } from './AppointmentsProvider';
import { BillingProvider, useBilling } from './BillingProvider';
import { CatalogProvider, useCatalog } from './CatalogProvider';
import { CustomersProvider, useCustomers } from './CustomersProvider';
import { ExpensesProvider, useExpenses } from './ExpensesProvider';
import { FeedbackProvider, useFeedback } from './FeedbackProvider';
import { GalleryProvider, useGallery } from './GalleryProvider';
import { InventoryProvider, useInventory } from './InventoryProvider';
import { SettingsProvider, useSettings } from './SettingsProvider';
import { ShopStatusProvider, useShopStatus } from './ShopStatusProvider';
import { useWhatsAppLog, WhatsAppLogProvider } from './WhatsAppLogProvider';

async function renderIn<T>(
  Provider: ComponentType<{ children: ReactNode }>,
  useValue: () => T,
  seed: Record<string, Row[]> = {},
  singletons: Record<string, object> = {},
  { reads = true } = {},
) {
  const server = ownerCore(seed);
  for (const [table, value] of Object.entries(singletons)) server.singletons.set(table, value);
  const hook = renderHook(useValue, { wrapper: Provider });
  if (reads) await waitFor(() => expect(server.sent.length).toBeGreaterThan(0));
  await act(async () => undefined);
  const stored = (table: string) => (server.tables.get(table) ?? []) as Row[];
  return { server, stored, ...hook };
}

describe('hooks outside their providers', () => {
  it.each<[() => unknown, string]>([
    [useSettings, 'useSettings must be used within SettingsProvider'],
    [useShopStatus, 'useShopStatus must be used within ShopStatusProvider'],
    [useAdminNavigation, 'useAdminNavigation must be used within AdminNavigationProvider'],
    [useAppointments, 'useAppointments must be used within AppointmentsProvider'],
    [useBilling, 'useBilling must be used within BillingProvider'],
    [useCatalog, 'useCatalog must be used within CatalogProvider'],
    [useCustomers, 'useCustomers must be used within CustomersProvider'],
    [useExpenses, 'useExpenses must be used within ExpensesProvider'],
    [useFeedback, 'useFeedback must be used within FeedbackProvider'],
    [useGallery, 'useGallery must be used within GalleryProvider'],
    [useInventory, 'useInventory must be used within InventoryProvider'],
    [useWhatsAppLog, 'useWhatsAppLog must be used within WhatsAppLogProvider'],
  ])('%o fails with its sentence', (useValue, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => renderHook(useValue)).toThrow(new Error(message));
  });
});

describe('SettingsProvider and ShopStatusProvider', () => {
  it('shows the defaults when nothing is stored', async () => {
    const { result } = await renderIn(SettingsProvider, useSettings);
    expect(result.current.settings).toEqual(DEFAULT_SETTINGS);
    expect(result.current.settings).toMatchObject({ salonName: 'VELMORA', logoUrl: '/logo.png' });
  });

  it('falls back for an empty name and logo only', async () => {
    const { result } = await renderIn(SettingsProvider, useSettings, {}, { settings: { salonName: '', logoUrl: '', address: '' } });
    expect(result.current.settings).toMatchObject({ salonName: 'VELMORA', logoUrl: '/logo.png', address: '' });
  });

  it('stores exactly the value given', async () => {
    const { server, result } = await renderIn(SettingsProvider, useSettings, {}, { settings: { taxPercent: 18 } });
    const withoutTax: Partial<typeof DEFAULT_SETTINGS> = { ...DEFAULT_SETTINGS, salonName: 'Glow' };
    delete withoutTax.taxPercent;
    act(() => result.current.updateSettings(withoutTax as typeof DEFAULT_SETTINGS));
    expect(JSON.parse(server.sent.at(-1)?.body as string)).not.toHaveProperty('taxPercent');
    expect(result.current.settings).toMatchObject({ salonName: 'Glow', taxPercent: 0 });
  });

  it('opens by default and stores the toggled state', async () => {
    const { server, result } = await renderIn(ShopStatusProvider, useShopStatus);
    expect(result.current.isOpen).toBe(true);
    await act(() => result.current.toggleShopStatus());
    expect(result.current.isOpen).toBe(false);
    expect(server.sent.at(-1)).toMatchObject({ method: 'PUT', body: '{"isOpen":false}' });

    server.refuse('PUT', 403, 'You do not have permission to do that.');
    await expect(act(() => result.current.toggleShopStatus())).resolves.toEqual({
      ok: false,
      error: 'You do not have permission to do that.',
    });
    expect(result.current.isOpen).toBe(false);
  });
});

describe('new ids', () => {
  it('never repeat within a table, also within one millisecond or after a taken one', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(5_000);
    const { result, stored } = await renderIn(FeedbackProvider, useFeedback, { feedback: [{ id: 'fb-5000' }] });
    await act(async () => {
      result.current.addFeedback({ id: 'mine', text: 'a' } as never);
      result.current.addFeedback({ text: 'b' } as never);
    });
    await waitFor(() => expect(stored('feedback')).toHaveLength(3));
    expect(stored('feedback').map((r) => r.id)).toEqual(['fb-5000', 'fb-5001', 'fb-5002']);
    expect(result.current.feedback.map((r) => r.id)).toEqual(['fb-5002', 'fb-5001', 'fb-5000']);
  });
});

describe('BillingProvider', () => {
  it.each([
    ['paid', 1500],
    ['pending', 0],
    ['partial', 700],
    ['refunded', 700],
  ] as const)('sets the amount paid for %s', async (status, amountPaid) => {
    const bill = { id: 'bill-1', billNumber: 'VL-2026-00001', totalAmount: 1500, amountPaid: 700, paymentStatus: 'partial', whatsappSent: false };
    const { result, stored } = await renderIn(BillingProvider, useBilling, { bills: [bill] });
    act(() => result.current.updateBillPaymentStatus('bill-1', status));
    expect(result.current.bills[0]).toMatchObject({ paymentStatus: status, amountPaid });
    await waitFor(() => expect(stored('bills')[0]).toMatchObject({ paymentStatus: status, amountPaid }));
  });

  it('answers the stored bill of a create, or nothing when refused', async () => {
    const { result, server } = await renderIn(BillingProvider, useBilling);
    const bill = { ...sampleBill({ billNumber: 'preview' }), id: undefined };
    const saved = await act(() => result.current.addBill(bill));
    expect(saved?.id).toMatch(/^bill-\d+$/);
    server.refuse('POST', 403, 'You do not have permission to do that.');
    await expect(act(() => result.current.addBill(bill))).resolves.toBeUndefined();
  });
});

describe('CatalogProvider', () => {
  const today = toDateKey(new Date());
  const yesterday = toDateKey(new Date(Date.now() - 86_400_000));

  it.each([
    [today, 'busy'],
    [yesterday, 'available'],
  ])('marks attendance for %s and sets the staff status to %s', async (day, status) => {
    const { result, stored } = await renderIn(CatalogProvider, useCatalog, { staff: [{ id: 'st-1', status: 'available' } as Row] });
    act(() => void result.current.markAttendance('st-1', day, 'half-day'));
    await waitFor(() => expect(stored('attendance')).toEqual([{ id: `attendance-st-1-${day}`, staffId: 'st-1', date: day, status: 'half-day' }]));
    expect(result.current.staff[0]).toMatchObject({ status });
  });

  it('updates the mark of the same day instead of adding one, also twice in a row', async () => {
    const { result, stored } = await renderIn(CatalogProvider, useCatalog);
    act(() => {
      result.current.markAttendance('st-1', yesterday, 'present');
      result.current.markAttendance('st-1', yesterday, 'leave');
    });
    await waitFor(() => expect(stored('attendance')).toEqual([expect.objectContaining({ status: 'leave' })]));
    expect(result.current.attendance).toHaveLength(1);
  });

  it('starts an offer unused and never lets an edit change its use count', async () => {
    const { result, stored } = await renderIn(CatalogProvider, useCatalog);
    const offer = await act(() => result.current.addOffer({ title: 'Monsoon', timesUsed: 7 } as never));
    expect(offer?.timesUsed).toBe(0);
    act(() => void result.current.updateOffer(offer?.id ?? '', { timesUsed: 50, title: 'Diwali' } as never));
    await waitFor(() => expect(stored('offers')[0]).toMatchObject({ title: 'Diwali', timesUsed: 0 }));
  });
});

describe('CustomersProvider', () => {
  const asha = { id: 'cust-1', name: 'Asha', mobile: '9876543210', createdAt: '2026-01-01T00:00:00.000Z' };

  it('refuses a mobile already in the list, also typed with spaces', async () => {
    const { result } = await renderIn(CustomersProvider, useCustomers, { customers: [asha] });
    expect(result.current.addCustomer({ name: 'Other', mobile: ' 9876543210 ' })).toEqual({
      ok: false,
      error: 'A customer with this mobile number already exists.',
    });
  });

  it('stores trimmed fields and leaves empty places out', async () => {
    const { result, stored } = await renderIn(CustomersProvider, useCustomers);
    act(() => {
      expect(result.current.addCustomer({ name: ' Ravi ', mobile: ' 91234 ', district: '  ', village: ' Kota ' })).toMatchObject({ ok: true });
    });
    await waitFor(() => expect(stored('customers')).toHaveLength(1));
    const saved = stored('customers')[0];
    expect(saved).toMatchObject({ name: 'Ravi', mobile: '91234', village: 'Kota' });
    expect(saved).not.toHaveProperty('district');
  });

  it("accepts an edit that gives one customer another's mobile", async () => {
    const ravi = { id: 'cust-2', name: 'Ravi', mobile: '9000000000', district: 'Old', createdAt: 'x' };
    const { result, stored } = await renderIn(CustomersProvider, useCustomers, { customers: [asha, ravi] });
    act(() => void result.current.updateCustomer('cust-2', { name: 'Ravi', mobile: asha.mobile }));
    await waitFor(() => expect(stored('customers')[1]).toEqual({ id: 'cust-2', name: 'Ravi', mobile: asha.mobile, createdAt: 'x' }));
  });
});

describe('InventoryProvider', () => {
  it.each([
    [2, 5, 15],
    [8, 5, 18],
  ])('reorders %i in stock with a minimum of %i to %i', async (inStock, minStock, expected) => {
    const { result } = await renderIn(InventoryProvider, useInventory, { inventory_items: [{ id: 'inv-1', inStock, minStock } as Row] });
    act(() => void result.current.reorder('inv-1'));
    expect(result.current.items[0]?.inStock).toBe(expected);
  });

  it('adds received units to the count of this moment', async () => {
    const { result } = await renderIn(InventoryProvider, useInventory, { inventory_items: [{ id: 'inv-1', inStock: '5', minStock: 1 } as Row] });
    act(() => {
      void result.current.stockIn('inv-1', 3);
      void result.current.stockIn('inv-1', 2);
    });
    expect(result.current.items[0]?.inStock).toBe(10);
  });
});

describe('WhatsAppLogProvider', () => {
  const outgoing = { customerName: 'Asha', type: 'bill', message: 'Your bill' } as const;
  // The log page reads the core's window: the provider reads nothing of the log itself.
  const renderLog = (seed: Record<string, Row[]> = {}) => renderIn(WhatsAppLogProvider, useWhatsAppLog, seed, {}, { reads: false });

  it('reads nothing of the log and logs a message that could not be handed over, answering false', async () => {
    const { result, stored, server } = await renderLog({ whatsapp_log: [{ id: 'wa-1' } as Row] });
    expect(server.sent).toHaveLength(0);
    await expect(act(() => result.current.sendAndLog({ ...outgoing, to: 'none' }))).resolves.toBe(false);
    await waitFor(() => expect(stored('whatsapp_log')).toHaveLength(2));
    expect(stored('whatsapp_log')[1]).toMatchObject({
      mobile: 'none',
      status: 'failed',
      statusDetail: 'Enter a valid mobile number first.',
      customerName: 'Asha',
      type: 'bill',
      message: 'Your bill',
    });
    expect(server.sent.filter((r) => r.method === 'GET')).toHaveLength(0);
  });

  it('retries the entry shown as a new entry and leaves the failed one', async () => {
    vi.spyOn(window, 'open').mockReturnValue({ document: document.implementation.createHTMLDocument() } as unknown as Window);
    const failed = { id: 'wa-1', customerName: 'Asha', mobile: '98765 43210', type: 'bill', message: 'Hi', date: 'd', status: 'failed', statusDetail: 'x' } as const;
    const { result, stored } = await renderLog({ whatsapp_log: [failed as Row] });
    await act(() => result.current.retry(failed));
    await waitFor(() => expect(stored('whatsapp_log')).toHaveLength(2));
    expect(stored('whatsapp_log').map((e) => [e.id === 'wa-1', (e as typeof failed).mobile, (e as typeof failed).status])).toEqual([
      [true, '98765 43210', 'failed'],
      [false, '98765 43210', 'sent'],
    ]);
  });

  it('gives a broadcast within one millisecond an entry each', async () => {
    vi.spyOn(window, 'open').mockReturnValue({ document: document.implementation.createHTMLDocument() } as unknown as Window);
    const { result, stored } = await renderLog({ whatsapp_log: [{ id: 'wa-6000' } as Row] });
    const sendAll = async () => {
      for (const to of ['9876543210', '9876543211', '9876543212']) await result.current.sendAndLog({ ...outgoing, type: 'offer', to });
    };
    vi.useFakeTimers({ toFake: ['Date'], now: 7_000 });
    await act(sendAll);
    vi.useRealTimers();
    await waitFor(() => expect(stored('whatsapp_log')).toHaveLength(4));
    expect(stored('whatsapp_log').map((e) => e.id)).toEqual(['wa-6000', 'wa-7000', 'wa-7000-1', 'wa-7000-2']);
  });

  it('answers the hand-over even when the store refuses the entry', async () => {
    vi.spyOn(window, 'open').mockReturnValue({ document: document.implementation.createHTMLDocument() } as unknown as Window);
    const { result, server, stored } = await renderLog();
    server.refuse('POST', 403, 'You do not have permission to do that.');
    await expect(act(() => result.current.sendAndLog({ ...outgoing, to: '9876543210' }))).resolves.toBe(true);
    await waitFor(() => expect(server.sent.filter((r) => r.method === 'POST')).toHaveLength(1));
    expect(stored('whatsapp_log')).toEqual([]);
  });

  it('clears the ids the core lists, oldest first, one request each', async () => {
    const entries = ['wa-1', 'wa-2', 'wa-3'].map((id) => ({ id }) as Row);
    const { result, server } = await renderLog({ whatsapp_log: entries });
    expect(await act(() => result.current.clearLog())).toEqual({ failed: 0 });
    expect(server.tables.get('whatsapp_log')).toEqual([]);
    expect(server.sent.map((r) => `${r.method} ${r.path}`)).toEqual([
      'GET /api/figures/message-ids',
      ...['wa-1', 'wa-2', 'wa-3'].map((id) => `DELETE /api/data/whatsapp_log?id=${id}`),
    ]);
  });

  it('removes nothing when the ids cannot be read', async () => {
    const { result, server } = await renderLog({ whatsapp_log: [{ id: 'wa-1' } as Row] });
    server.refuse('GET', 500, 'Could not read or save data on this device.', '/api/figures/message-ids');
    expect(await act(() => result.current.clearLog())).toEqual({ failed: 0, unread: true });
    expect(server.sent.filter((r) => r.method === 'DELETE')).toHaveLength(0);
    expect(server.tables.get('whatsapp_log')).toHaveLength(1);
  });
});

describe('AppointmentsProvider, ExpensesProvider and GalleryProvider', () => {
  it('merge what they change and give new rows their prefix', async () => {
    const appointment = {
      id: 'ap-1',
      clientName: 'Asha',
      mobile: '98765 43210',
      service: 'Haircut',
      stylist: 'Meera',
      date: '2026-03-05',
      time: '10:00 AM',
      durationMinutes: 30,
      price: 500,
      status: 'pending',
    } as const;
    const { result, stored } = await renderIn(AppointmentsProvider, useAppointments, { appointments: [appointment] });
    await act(() => result.current.updateAppointmentPayment('ap-1', 'upi', 'paid'));
    await waitFor(() => expect(stored('appointments')[0]).toEqual({ ...appointment, paymentMethod: 'upi', paymentStatus: 'paid' }));

    const expenses = await renderIn(ExpensesProvider, useExpenses);
    await expect(act(() => expenses.result.current.addExpense({ amount: 5, date: '2026-03-01', category: 'Rent', details: 'Rent' }))).resolves.toMatchObject({ id: expect.stringMatching(/^exp-/) });
    const gallery = await renderIn(GalleryProvider, useGallery);
    await expect(act(() => gallery.result.current.addImage({} as never))).resolves.toMatchObject({ id: expect.stringMatching(/^img-/) });
  });
});
