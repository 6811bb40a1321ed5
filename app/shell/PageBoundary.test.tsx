import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { vi } from 'vitest';
import { lazyPage } from './lazyPage';
import { PageBoundary } from './PageBoundary';

function Broken(): never {
  throw new TypeError("Cannot read properties of undefined (reading 'trim')");
}

describe('PageBoundary', () => {
  it('shows a sentence and a way back instead of an empty window', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const leave = vi.fn();
    render(
      <main>
        <p>Top bar</p>
        <PageBoundary onLeave={leave} leaveLabel="Go to Dashboard">
          <Broken />
        </PageBoundary>
      </main>,
    );
    expect(screen.getByRole('heading', { name: 'This page could not be shown.' })).toBeVisible();
    expect(screen.getByText('Top bar')).toBeVisible();
    await userEvent.click(screen.getByRole('button', { name: 'Go to Dashboard' }));
    expect(leave).toHaveBeenCalledTimes(1);
  });

  it('loads a lazy page by its export name', async () => {
    const Page = lazyPage(async () => ({ ReportsPage: () => <h2>Reports</h2> }), 'ReportsPage');
    render(
      <PageBoundary onLeave={() => undefined} leaveLabel="Back">
        <Page />
      </PageBoundary>,
    );
    expect(screen.getByRole('status', { name: 'Loading page' })).toBeInTheDocument();
    expect(await screen.findByRole('heading', { name: 'Reports' })).toBeVisible();
  });

  it('draws a preloaded page at once, without the loading state', async () => {
    const Page = lazyPage(async () => ({ ReportsPage: () => <h2>Reports</h2> }), 'ReportsPage');
    await Page.preload?.();
    render(
      <PageBoundary onLeave={() => undefined} leaveLabel="Back">
        <Page />
      </PageBoundary>,
    );
    expect(screen.getByRole('heading', { name: 'Reports' })).toBeVisible();
    expect(screen.queryByRole('status', { name: 'Loading page' })).not.toBeInTheDocument();
  });

  it('asks again for a module that failed to arrive', async () => {
    const load = vi.fn(async () => ({ ReportsPage: () => <h2>Reports</h2> }));
    load.mockRejectedValueOnce(new Error('offline'));
    const Page = lazyPage(load, 'ReportsPage');
    await expect(Page.preload?.()).rejects.toThrow('offline');
    await Page.preload?.();
    expect(load).toHaveBeenCalledTimes(2);
  });
});
