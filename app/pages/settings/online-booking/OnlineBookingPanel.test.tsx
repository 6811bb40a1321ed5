import { screen, waitFor } from '@testing-library/react';
import { renderAsRole, type FakeCore, type Json } from '../../../testing';
import { saveFileAt, type SaveOutcome } from '../../../platform/files';
import { openExternal } from '../../../platform/openExternal';
import { OnlineBookingPanel } from './OnlineBookingPanel';

vi.mock('../../../platform/files', () => ({ saveFileAt: vi.fn() }));
vi.mock('../../../platform/openExternal', () => ({ openExternal: vi.fn(() => true) }));
// The test's web view has no canvas to draw on; the poster itself is tested on its own.
vi.mock('./qrPoster', async (original) => ({ ...(await original<object>()), renderQrPoster: vi.fn(() => 'UE5H') }));

const LINK = 'https://book.velmora.test/s/salon-1';
const PUBLISHED = { enabled: true, publishedAt: '2026-03-05T10:00:00.000Z', url: LINK };

async function openPanel(sync: Json, prepare: (core: FakeCore) => void = () => undefined) {
  return renderAsRole('owner', <OnlineBookingPanel />, { settings: { salonName: 'Willow & Wax' } }, {
    setup: (core) => {
      core.state.bookingSync = sync;
      prepare(core);
    },
  });
}

const button = (name: string) => screen.getByRole('button', { name });

describe('the view for the recorded state', () => {
  it.each<[string, Json, ((core: FakeCore) => void) | undefined, string]>([
    ['never published', {}, undefined, 'Your booking link is created the first time this device is connected to the internet.'],
    ['registered, not yet published', {}, (core) => (core.bookingCloud.registeredUrl = LINK), 'Getting your page ready — it goes live the next time this device is online.'],
    ['published, never pulled', PUBLISHED, undefined, '· last checked for bookings —'],
    ['turned off', { ...PUBLISHED, enabled: false }, undefined, 'Turn on online booking'],
  ])('%s', async (_, sync, prepare, text) => {
    await openPanel(sync, prepare);
    expect(await screen.findByText(text, { exact: false })).toBeVisible();
  });

  it('shows the link with its QR code and opens it in the browser', async () => {
    const { user } = await openPanel(PUBLISHED);
    expect(await screen.findByRole('img', { name: `QR code for ${LINK}` })).toBeVisible();
    await user.click(screen.getByRole('link', { name: LINK }));
    expect(openExternal).toHaveBeenCalledWith(LINK);
  });
});

describe('the actions', () => {
  it('shows the core\'s sentence when the page cannot be created, and can try again', async () => {
    const { user, core } = await openPanel({});
    await user.click(await screen.findByRole('button', { name: 'Create my booking page now' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'This device is not registered for online booking yet. Connect to the internet and try again.',
    );
    expect(button('Create my booking page now')).toBeEnabled();
    core.bookingCloud.online = true;
    await user.click(button('Create my booking page now'));
    expect(await screen.findByText(`Online booking is on: ${LINK}`)).toBeVisible();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText(/^Updated /)).toBeVisible();
  });

  it.each([
    [3, '3 new booking(s) added to Appointments.'],
    [0, 'Up to date — no new bookings.'],
  ])('checks now: %i waiting', async (count, text) => {
    const { user, core } = await openPanel(PUBLISHED, (core) => {
      core.bookingCloud.online = true;
      core.bookingCloud.waiting = Array.from({ length: count }, (_, i) => ({ id: `online-r${i}`, status: 'pending' }));
    });
    await user.click(await screen.findByRole('button', { name: 'Check now' }));
    expect(await screen.findByText(text)).toBeVisible();
    expect(core.tables.get('appointments') ?? []).toHaveLength(count);
    expect(screen.getByText(/last checked for bookings/)).not.toHaveTextContent('bookings —');
  });

  it('shows a failed pull as the error, with the publication it made', async () => {
    const { user, core } = await openPanel({ ...PUBLISHED, publishedAt: '2020-01-01T00:00:00.000Z' }, (core) => {
      core.bookingCloud.online = true;
    });
    core.refuse('POST', 502, 'Request failed (500)', '/api/booking/pull');
    const before = await screen.findByText(/^Updated /);
    const shownBefore = before.textContent;
    await user.click(button('Check now'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Request failed (500)');
    await waitFor(() => expect(screen.getByText(/^Updated /).textContent).not.toBe(shownBefore));
    expect(button('Check now')).toBeEnabled();
  });

  it('turns online booking off and on again', async () => {
    const { user } = await openPanel(PUBLISHED, (core) => (core.bookingCloud.online = true));
    await user.click(await screen.findByRole('button', { name: 'Turn off' }));
    expect(await screen.findByText('Online booking turned off. Your link stays the same if you turn it on again.')).toBeVisible();
    await user.click(button('Turn on online booking'));
    expect(await screen.findByText(`Online booking is on: ${LINK}`)).toBeVisible();
    expect(button('Turn off')).toBeVisible();
  });

  it.each<[string, SaveOutcome, string]>([
    ['in a browser', { status: 'saved', path: null }, 'QR poster ready — print it for your counter.'],
    [
      'on the desktop',
      { status: 'saved', path: '/home/s/Documents/willow-wax-booking-qr.png' },
      'QR poster ready — print it for your counter. Saved to /home/s/Documents/willow-wax-booking-qr.png.',
    ],
    ['cancelled', { status: 'cancelled' }, 'Could not save the QR poster on this device.'],
  ])('saves the poster (%s)', async (_, saved, text) => {
    vi.mocked(saveFileAt).mockResolvedValueOnce(saved);
    const { user } = await openPanel(PUBLISHED);
    await user.click(await screen.findByRole('button', { name: 'Download QR poster' }));
    expect(await screen.findByText(text)).toBeVisible();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(saveFileAt).toHaveBeenCalledWith('willow-wax-booking-qr.png', 'UE5H', 'image/png', 'Save QR poster');
  });

  it('copies and shares the link while another action is under way', async () => {
    const { user, core } = await openPanel(PUBLISHED, (core) => (core.bookingCloud.online = true));
    await screen.findByRole('button', { name: 'Check now' });
    const release = core.hold('POST', '/api/booking/publish');
    await user.click(button('Check now'));
    expect(button('Check now')).toBeDisabled();
    await user.click(button('Copy link'));
    expect(await screen.findByText('Link copied.')).toBeVisible();
    await expect(navigator.clipboard.readText()).resolves.toBe(LINK);
    await user.click(button('Share on WhatsApp'));
    expect(openExternal).toHaveBeenLastCalledWith(
      `https://wa.me/?text=${encodeURIComponent(`Book your appointment at Willow & Wax online: ${LINK}`)}`,
    );
    release();
    expect(await screen.findByText('Up to date — no new bookings.')).toBeVisible();
  });
});
