import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeHost, serveVersionJson } from './fakeHost';
import { UpdateBanner } from './UpdateBanner';

const OFFER = { windows: { version: '1.0.5', url: 'https://dl.test/v.exe' } };
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

async function showBanner(manifest: unknown = OFFER, check: () => Promise<unknown> = async () => ({ rid: 1 })) {
  const host = installFakeHost(check);
  const fetchMock = serveVersionJson(manifest);
  const view = render(<UpdateBanner />);
  await waitFor(() => expect(fetchMock).toHaveBeenCalled());
  return { host, fetchMock, view };
}

describe('UpdateBanner', () => {
  it('shows nothing when no newer version is offered', async () => {
    await showBanner({ windows: { version: '1.0.4', url: '/v.exe' } });
    await flush();
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each([
    [OFFER, 'New version 1.0.5 of Velmora is available. Your data stays.'],
    [{ windows: { ...OFFER.windows, notes: 'Faster bills.' } }, 'New version 1.0.5 of Velmora is available. Faster bills. Your data stays.'],
  ])('offers the update', async (manifest, text) => {
    await showBanner(manifest);
    expect(await screen.findByRole('status')).toHaveTextContent(text, { normalizeWhitespace: false });
    expect(screen.getByRole('button', { name: 'Update now' })).toBeInTheDocument();
  });

  it('follows the download and shows the hand-over', async () => {
    const { host } = await showBanner();
    await userEvent.click(await screen.findByRole('button', { name: 'Update now' }));
    const banner = screen.getByRole('status');
    await waitFor(() => expect(banner).toHaveTextContent('Downloading Velmora 1.0.5… Keep the app open.'));
    expect(screen.queryByRole('button')).toBeNull();

    await waitFor(() => expect(host.invoke).toHaveBeenCalledWith('plugin:updater|download_and_install', expect.anything(), undefined));
    act(() => host.emit({ event: 'Started', data: { contentLength: 200 } }));
    act(() => host.emit({ event: 'Progress', data: { chunkLength: 50 } }));
    await waitFor(() => expect(banner).toHaveTextContent('Downloading Velmora 1.0.5 — 25% Keep the app open.'));
    act(() => host.emit({ event: 'Finished' }));
    await waitFor(() => expect(banner).toHaveTextContent('Downloading Velmora 1.0.5 — 100% Keep the app open.'));

    act(() => host.finishDownload());
    await waitFor(() => expect(banner).toHaveTextContent('Installing… Velmora restarts by itself.'));
    expect(screen.getByRole('button', { name: 'Hide' })).toBeInTheDocument();
  });

  it('shows a failed install, tries again from the check and offers the download', async () => {
    let checks = 0;
    const { host } = await showBanner(OFFER, () => {
      checks += 1;
      return Promise.reject('no connection');
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Update now' }));
    const banner = screen.getByRole('status');
    await waitFor(() =>
      expect(banner).toHaveTextContent(
        'The update could not be installed here: Could not check for the update: no connection You can download it from the website instead.',
      ),
    );

    await userEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await waitFor(() => expect(checks).toBe(2));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Download' })).toBeInTheDocument());

    await userEvent.click(screen.getByRole('button', { name: 'Download' }));
    await waitFor(() => expect(host.invoke).toHaveBeenCalledWith('plugin:opener|open_url', { url: 'https://dl.test/v.exe' }, undefined));
    expect(banner).toHaveTextContent('The update could not be installed here:');
  });

  it('shows a host failure text as it came', async () => {
    const { host } = await showBanner();
    await userEvent.click(await screen.findByRole('button', { name: 'Update now' }));
    await waitFor(() => expect(host.invoke).toHaveBeenCalledTimes(2));
    act(() => host.finishDownload('The download stopped before it was complete.'));
    expect(
      await screen.findByText(
        'The update could not be installed here: The download stopped before it was complete. You can download it from the website instead.',
      ),
    ).toBeInTheDocument();
  });

  it('stays hidden until it is created again, which checks afresh', async () => {
    const { fetchMock, view } = await showBanner();
    await userEvent.click(await screen.findByRole('button', { name: 'Hide' }));
    expect(screen.queryByRole('status')).toBeNull();
    view.rerender(<UpdateBanner />);
    expect(screen.queryByRole('status')).toBeNull();
    expect(fetchMock).toHaveBeenCalledTimes(1);

    view.unmount();
    render(<UpdateBanner />);
    expect(await screen.findByRole('status')).toHaveTextContent('New version 1.0.5');
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });
});
