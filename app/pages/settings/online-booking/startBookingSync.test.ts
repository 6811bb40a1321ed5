import { deferred, fakeCore, OWNER, STAFF } from '../../../testing';
import { DATA_CHANGED_EVENT } from '../../../data/events';
import { ONLINE_BOOKINGS_EVENT } from './bookingSync';

// The sync starts once per page load, so every test loads the module afresh.
async function freshSync() {
  vi.resetModules();
  return import('./startBookingSync');
}

const FIVE_MINUTES = 300_000;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
});

it('runs at once and then every five minutes, however often it is started', async () => {
  const core = fakeCore({ accounts: [STAFF] });
  core.signIn(STAFF.id);
  const run = vi.fn(async () => 0);
  const { startBookingSync } = await freshSync();
  startBookingSync(run);
  startBookingSync(run);
  expect(run).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(FIVE_MINUTES - 1);
  expect(run).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(1);
  expect(run).toHaveBeenCalledTimes(2);
});

it('skips a tick while a run is under way, and goes on after a failure', async () => {
  const core = fakeCore({ accounts: [OWNER] });
  core.signIn(OWNER.id);
  const slow = deferred<number>();
  const run = vi.fn().mockReturnValueOnce(slow.promise).mockRejectedValueOnce(new Error('No internet connection.'));
  run.mockResolvedValue(0);
  const { startBookingSync } = await freshSync();
  startBookingSync(run);
  await vi.advanceTimersByTimeAsync(FIVE_MINUTES);
  expect(run).toHaveBeenCalledTimes(1);
  slow.resolve(0);
  await vi.advanceTimersByTimeAsync(FIVE_MINUTES);
  expect(run).toHaveBeenCalledTimes(2);
  await vi.advanceTimersByTimeAsync(FIVE_MINUTES);
  expect(run).toHaveBeenCalledTimes(3);
});

it('sends nothing while nobody is signed in, and runs again after a sign-in', async () => {
  const core = fakeCore({ accounts: [OWNER] });
  const { startBookingSync } = await freshSync();
  startBookingSync();
  await vi.advanceTimersByTimeAsync(0);
  expect(core.requests('POST', '/api/booking/run')).toHaveLength(0);
  core.signIn(OWNER.id);
  await vi.advanceTimersByTimeAsync(FIVE_MINUTES);
  expect(core.requests('POST', '/api/booking/run')).toHaveLength(1);
});

describe('the events of a run', () => {
  const waiting = [{ id: 'online-r1', clientName: 'Meera', status: 'pending', source: 'online' }];

  it.each([
    ['bookings were added', waiting, [[DATA_CHANGED_EVENT, { table: 'appointments' }], [ONLINE_BOOKINGS_EVENT, { added: 1 }]]],
    ['nothing was waiting', [], []],
  ])('when %s', async (_, rows, events) => {
    const core = fakeCore({ accounts: [STAFF], tables: { settings: { salonName: 'Willow & Wax' } } });
    core.signIn(STAFF.id);
    core.bookingCloud.online = true;
    core.bookingCloud.waiting = rows;
    const seen: [string, unknown][] = [];
    const listen = (event: Event) => seen.push([event.type, (event as CustomEvent).detail]);
    window.addEventListener(DATA_CHANGED_EVENT, listen);
    window.addEventListener(ONLINE_BOOKINGS_EVENT, listen);
    try {
      const { startBookingSync } = await freshSync();
      startBookingSync();
      await vi.waitFor(() => expect(core.state.bookingSync.lastPulledAt).toBeDefined());
      await vi.advanceTimersByTimeAsync(0);
      expect(seen).toEqual(events);
    } finally {
      window.removeEventListener(DATA_CHANGED_EVENT, listen);
      window.removeEventListener(ONLINE_BOOKINGS_EVENT, listen);
    }
  });

  it('raises nothing when the run fails', async () => {
    const core = fakeCore({ accounts: [STAFF] });
    core.signIn(STAFF.id);
    core.refuse('POST', 401, 'Not logged in.', '/api/booking/run');
    const seen = vi.fn();
    window.addEventListener('salon:unauthorized', seen);
    window.addEventListener(DATA_CHANGED_EVENT, seen);
    const { startBookingSync } = await freshSync();
    startBookingSync();
    await vi.waitFor(() => expect(core.requests('POST', '/api/booking/run')).toHaveLength(1));
    await vi.advanceTimersByTimeAsync(0);
    window.removeEventListener('salon:unauthorized', seen);
    window.removeEventListener(DATA_CHANGED_EVENT, seen);
    // A lapsed session is not ended from a background job.
    expect(seen).not.toHaveBeenCalled();
  });
});
