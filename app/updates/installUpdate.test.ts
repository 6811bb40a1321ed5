import { installFakeHost } from './fakeHost';
import { installUpdate, UpdateError } from './installUpdate';

const ENTRY = { version: '1.0.5', url: 'https://dl.test/v.exe' };
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

async function runDownload(events: unknown[]) {
  const host = installFakeHost(async () => ({ rid: 3, version: '1.0.5' }));
  const reports: (number | null)[] = [];
  const done = installUpdate(ENTRY, (percent) => reports.push(percent));
  await vi.waitFor(() => expect(host.invoke).toHaveBeenCalledTimes(2));
  events.forEach((event) => host.emit(event));
  host.finishDownload();
  await done;
  return { host, reports };
}

describe('installUpdate', () => {
  it('reports the progress against the announced size, never above 100, then restarts', async () => {
    const { host, reports } = await runDownload([
      { event: 'Started', data: { contentLength: 1000 } },
      { event: 'Progress', data: { chunkLength: 400 } },
      { event: 'Progress', data: { chunkLength: 400 } },
      { event: 'Progress', data: { chunkLength: 300 } },
      { event: 'Finished' },
    ]);
    expect(reports).toEqual([40, 80, 100, 100]);
    expect(host.invoke.mock.calls.map(([command]) => command)).toEqual([
      'plugin:updater|check',
      'plugin:updater|download_and_install',
      'plugin:process|restart',
    ]);
    expect(host.invoke.mock.calls[1]?.[1]).toEqual({ onEvent: { id: 1 }, rid: 3 });
  });

  it('reports nothing until Finished when the size is not announced', async () => {
    const { reports } = await runDownload([
      { event: 'Started', data: {} },
      { event: 'Progress', data: { chunkLength: 10 } },
      { event: 'Progress', data: { chunkLength: 10 } },
      { event: 'Finished' },
    ]);
    expect(reports).toEqual([null, null, 100]);
  });

  it.each([
    ['a failed host check', () => Promise.reject('the update server could not be reached'), 'Could not check for the update: the update server could not be reached', 'failed'],
    ['no update on the host yet', async () => null, 'The update is not ready yet. Try again in a few minutes.', 'unavailable'],
  ])('fails with an UpdateError for %s', async (_, check, message, code) => {
    installFakeHost(check);
    const failure = await installUpdate(ENTRY).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(UpdateError);
    expect(failure).toMatchObject({ message, code });
  });

  it('passes a failed download on as the host gave it and does not restart', async () => {
    const host = installFakeHost(async () => ({ rid: 3 }));
    const done = installUpdate(ENTRY).catch((error: unknown) => error);
    await vi.waitFor(() => expect(host.invoke).toHaveBeenCalledTimes(2));
    host.finishDownload("The update's signature does not match the download.");
    expect(await done).toBe("The update's signature does not match the download.");
    await flush();
    expect(host.invoke).toHaveBeenCalledTimes(2);
  });
});
