import { screen, within } from '@testing-library/react';
import { toDateKey } from '../../shell/dates';
import { renderAsRole, type FakeCore } from '../../testing';
import { OffersPage } from './OffersPage';

const stored = (core: FakeCore, table: string) => (core.tables.get(table) ?? []) as Record<string, unknown>[];

const today = toDateKey(new Date());
const weekend = {
  id: 'off-1',
  title: 'Weekend Special',
  description: 'Haircut + Beard Combo',
  discount: '20% off',
  discountType: 'percent',
  discountValue: 20,
  couponCode: 'WEEKEND399',
  usageLimit: 0,
  active: true,
  timesUsed: 2,
};
const rowOf = (title: string) => screen.getByText(title).closest('li') as HTMLElement;

describe('OffersPage', () => {
  it('shows the three plans whatever the data, only Gold highlighted', async () => {
    await renderAsRole('owner', <OffersPage />);
    const plans = screen.getByRole('region', { name: 'Membership plans' });
    expect(within(plans).getAllByRole('heading').map((h) => h.textContent)).toEqual(['Silver', 'Gold · most sold', 'Bridal']);
    expect(within(plans).getByText('₹24,999')).toBeVisible();
    expect(within(plans).getByText('58 active members')).toBeVisible();
    expect(screen.getByText('No offers yet. Add one above.')).toBeVisible();
  });

  it('adds a flat offer with its text, and lists it live', async () => {
    const { user, core } = await renderAsRole('owner', <OffersPage />);
    await user.type(screen.getByLabelText('Title'), 'Festive');
    await user.type(screen.getByLabelText('Description'), 'Bridal trial');
    await user.selectOptions(screen.getByLabelText('Discount type'), 'Flat amount');
    expect(screen.getByRole('button', { name: 'Add offer' })).toBeDisabled();
    await user.type(screen.getByLabelText('Discount (₹)'), '150000');
    await user.click(screen.getByRole('button', { name: 'Add offer' }));
    const row = await screen.findByText('Bridal trial · Flat ₹1,50,000 off');
    expect(within(row.closest('li') as HTMLElement).getByText('Live')).toBeVisible();
    expect(within(row.closest('li') as HTMLElement).getByText('—')).toBeVisible();
    await vi.waitFor(() =>
      expect(stored(core, 'offers')).toEqual([
        {
          id: expect.stringMatching(/^off-\d+$/),
          title: 'Festive',
          description: 'Bridal trial',
          discount: 'Flat ₹1,50,000 off',
          discountType: 'flat',
          discountValue: 150000,
          active: true,
          timesUsed: 0,
        },
      ]),
    );
  });

  it('edits: a cleared coupon leaves the row, the use count and the flag stay, a limit of 0 shows empty', async () => {
    const { user, core } = await renderAsRole('owner', <OffersPage />, { offers: [{ ...weekend, endDate: '2020-01-01' }] });
    expect(within(await screen.findByText('Weekend Special').then((t) => t.closest('li') as HTMLElement)).getByText('Expired')).toBeVisible();
    expect(screen.getByText('Used 2 times')).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Edit Weekend Special' }));
    expect(screen.getByLabelText('Usage limit')).toHaveValue('');
    await user.clear(screen.getByLabelText('Coupon code'));
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await vi.waitFor(() => expect(stored(core, 'offers')?.[0]).not.toHaveProperty('couponCode'));
    expect(stored(core, 'offers')?.[0]).toMatchObject({ timesUsed: 2, active: true, endDate: '2020-01-01' });
    expect(stored(core, 'offers')?.[0]).not.toHaveProperty('usageLimit');
    await user.click(within(rowOf('Weekend Special')).getByRole('button', { name: 'Deactivate' }));
    expect(await within(rowOf('Weekend Special')).findByText('Inactive')).toBeVisible();
    await vi.waitFor(() => expect(stored(core, 'offers')?.[0]).toMatchObject({ active: false, timesUsed: 2 }));
  });

  it('asks with the audience count, then hands the chats over one at a time, each logged before the next', async () => {
    // A chat window that opens and follows its link.
    const chat = { opener: null, close: vi.fn(), document: { body: { appendChild: vi.fn() }, createElement: () => ({ click: vi.fn() }) } };
    const open = vi.fn(() => chat);
    vi.stubGlobal('open', open);
    const confirm = vi.fn(() => true);
    vi.stubGlobal('confirm', confirm);
    const { user, core } = await renderAsRole('owner', <OffersPage />, {
      offers: [weekend],
      appointments: [
        { id: 'ap-1', mobile: '98765 43210', clientName: 'Meera', date: today, status: 'completed' },
        { id: 'ap-2', mobile: 'none', clientName: 'Walk-in', date: today, status: 'cancelled' },
        { id: 'ap-3', mobile: '91234 56789', clientName: 'Kavya', date: '2020-01-01', status: 'completed' },
        { id: 'ap-4', mobile: '90000 00004', clientName: 'Ria', date: today, status: 'completed' },
      ],
    });
    const row = await screen.findByText('Weekend Special').then((t) => t.closest('li') as HTMLElement);
    const log = () => stored(core, 'whatsapp_log').map((e) => [e.mobile, e.customerName, e.type, e.status]);
    const panel = () => within(row).getByRole('group', { name: 'Broadcast' });
    await user.selectOptions(within(row).getByLabelText('Send to'), 'Visited in last 30 days');

    // No answer: nothing opens, nothing is logged.
    confirm.mockReturnValueOnce(false);
    await user.click(within(row).getByRole('button', { name: 'Send Offer on WhatsApp' }));
    expect(confirm).toHaveBeenLastCalledWith(
      'Send “Weekend Special” on WhatsApp to 3 customers? One chat opens at a time; press Next for each following one.',
    );
    expect(open).not.toHaveBeenCalled();

    await user.click(within(row).getByRole('button', { name: 'Send Offer on WhatsApp' }));
    expect(await within(row).findByText('1 of 3')).toBeVisible();
    expect(open).toHaveBeenCalledTimes(1);
    expect(log()).toEqual([['98765 43210', 'Meera', 'offer', 'sent']]);
    expect(within(row).getByRole('button', { name: 'Sending…' })).toBeDisabled();

    // The second has no digits: it is logged as failed and the panel says why.
    await user.click(within(panel()).getByRole('button', { name: 'Next' }));
    expect(await within(row).findByText('2 of 3')).toBeVisible();
    expect(within(panel()).getByText('Walk-in: Enter a valid mobile number first.')).toBeVisible();
    expect(open).toHaveBeenCalledTimes(1);

    // A refused log write is shown, and the last chat ends the broadcast.
    core.refuse('POST', 500, 'The store is busy.', '/api/data/whatsapp_log');
    await user.click(within(panel()).getByRole('button', { name: 'Next' }));
    expect(
      await within(row).findByText('Sent to 2 of 3. Check WhatsApp settings — sending is not configured. 1 log entry could not be written.'),
    ).toBeVisible();
    expect(within(row).queryByRole('group', { name: 'Broadcast' })).not.toBeInTheDocument();
    expect(open).toHaveBeenCalledTimes(2);
    expect(log()).toEqual([
      ['98765 43210', 'Meera', 'offer', 'sent'],
      ['none', 'Walk-in', 'offer', 'failed'],
    ]);
    expect(stored(core, 'whatsapp_log')[0]?.message).toBe('Weekend Special — 20% off\nHaircut + Beard Combo\nCoupon: WEEKEND399');

    // Stop ends a broadcast where it stands.
    await user.selectOptions(within(row).getByLabelText('Send to'), 'All customers');
    await user.click(within(row).getByRole('button', { name: 'Send Offer on WhatsApp' }));
    expect(confirm).toHaveBeenLastCalledWith(expect.stringContaining('to 4 customers?'));
    expect(await within(row).findByText('1 of 4')).toBeVisible();
    await user.click(within(panel()).getByRole('button', { name: 'Stop' }));
    expect(await within(row).findByText('Stopped: sent to 1 of 4 customers.')).toBeVisible();
    expect(open).toHaveBeenCalledTimes(3);
    expect(stored(core, 'whatsapp_log')).toHaveLength(3);
    // The audience came from the core's last visits, not from the appointments table.
    expect(core.requests('GET', '/api/figures/last-visits').length).toBeGreaterThan(0);
    expect(core.requests('GET', '/api/data/appointments')).toEqual([]);
  });

  it('holds every send button until the core has answered the last visits', async () => {
    let release = () => {};
    const { core } = await renderAsRole('owner', <OffersPage />, { offers: [weekend] }, {
      setup: (fake) => {
        release = fake.hold('GET', '/api/figures/last-visits');
      },
    });
    const send = await screen.findByRole('button', { name: 'Send Offer on WhatsApp' });
    expect(send).toBeDisabled();
    release();
    await vi.waitFor(() => expect(send).toBeEnabled());
    expect(core.requests('GET', '/api/data/appointments')).toEqual([]);
  });

  it('says so when no customer matches, and sends nothing', async () => {
    const { user, core } = await renderAsRole('owner', <OffersPage />, { offers: [weekend] });
    const send = await screen.findByRole('button', { name: 'Send Offer on WhatsApp' });
    await vi.waitFor(() => expect(send).toBeEnabled());
    await user.click(send);
    expect(await screen.findByText('No customers match this audience yet.')).toBeVisible();
    expect(core.requests('POST', '/api/data/whatsapp_log')).toEqual([]);
  });

  it('asks before deleting, and empties the form of the deleted offer', async () => {
    const { user, core } = await renderAsRole('owner', <OffersPage />, { offers: [weekend] });
    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    await user.click(await screen.findByRole('button', { name: 'Edit Weekend Special' }));
    await user.click(screen.getByRole('button', { name: 'Delete Weekend Special' }));
    expect(confirm).toHaveBeenCalledWith('Remove this offer?');
    expect(screen.getByText('Edit offer')).toBeVisible();
    confirm.mockReturnValue(true);
    await user.click(screen.getByRole('button', { name: 'Delete Weekend Special' }));
    expect(await screen.findByText('No offers yet. Add one above.')).toBeVisible();
    expect(screen.getByText('Add an offer')).toBeVisible();
    await vi.waitFor(() => expect(stored(core, 'offers')).toEqual([]));
  });

  it('ends the broadcast of an offer that is deleted, and frees the other offers\' send buttons', async () => {
    const chat = { opener: null, close: vi.fn(), document: { body: { appendChild: vi.fn() }, createElement: () => ({ click: vi.fn() }) } };
    vi.stubGlobal('open', vi.fn(() => chat));
    vi.stubGlobal('confirm', vi.fn(() => true));
    const monsoon = { ...weekend, id: 'off-2', title: 'Monsoon Glow', couponCode: 'GLOW' };
    const { user, core } = await renderAsRole('owner', <OffersPage />, {
      offers: [weekend, monsoon],
      appointments: [
        { id: 'ap-1', mobile: '98765 43210', clientName: 'Meera', date: today, status: 'completed' },
        { id: 'ap-2', mobile: '98765 43211', clientName: 'Ravi', date: today, status: 'completed' },
      ],
    });
    const row = await screen.findByText('Weekend Special').then((t) => t.closest('li') as HTMLElement);
    // The audience is read once the page asks for it: until then nobody can be sent to.
    await vi.waitFor(() => expect(within(row).getByRole('button', { name: 'Send Offer on WhatsApp' })).toBeEnabled());
    await user.click(within(row).getByRole('button', { name: 'Send Offer on WhatsApp' }));
    expect(await within(row).findByText('1 of 2')).toBeVisible();
    expect(within(rowOf('Monsoon Glow')).getByRole('button', { name: 'Send Offer on WhatsApp' })).toBeDisabled();
    await user.click(screen.getByRole('button', { name: 'Delete Weekend Special' }));
    await vi.waitFor(() => expect(stored(core, 'offers').map((offer) => offer.id)).toEqual(['off-2']));
    await vi.waitFor(() => expect(within(rowOf('Monsoon Glow')).getByRole('button', { name: 'Send Offer on WhatsApp' })).toBeEnabled());
  });

  it('keeps a customer whose chat the browser blocked as the next one, so that Next opens it again', async () => {
    const chat = { opener: null, close: vi.fn(), document: { body: { appendChild: vi.fn() }, createElement: () => ({ click: vi.fn() }) } };
    const open = vi.fn<() => typeof chat | null>(() => chat);
    open.mockReturnValueOnce(null);
    vi.stubGlobal('open', open);
    vi.stubGlobal('confirm', vi.fn(() => true));
    const { user } = await renderAsRole('owner', <OffersPage />, {
      offers: [weekend],
      appointments: [
        { id: 'ap-1', mobile: '98765 43210', clientName: 'Meera', date: today, status: 'completed' },
        { id: 'ap-2', mobile: '98765 43211', clientName: 'Ravi', date: today, status: 'completed' },
      ],
    });
    const row = await screen.findByText('Weekend Special').then((t) => t.closest('li') as HTMLElement);
    const panel = () => within(row).getByRole('group', { name: 'Broadcast' });
    await vi.waitFor(() => expect(within(row).getByRole('button', { name: 'Send Offer on WhatsApp' })).toBeEnabled());
    await user.click(within(row).getByRole('button', { name: 'Send Offer on WhatsApp' }));
    expect(await within(row).findByText('0 of 2')).toBeVisible();
    expect(within(panel()).getByText(/Pop-up blocked/)).toBeVisible();
    await user.click(within(panel()).getByRole('button', { name: 'Next' }));
    expect(await within(row).findByText('1 of 2')).toBeVisible();
    expect(open).toHaveBeenCalledTimes(2);
  });
});
