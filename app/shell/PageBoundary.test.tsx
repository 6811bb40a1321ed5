import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { vi } from 'vitest';
import { lazyPage, preloadPages, type PageComponent } from './lazyPage';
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

  it('preloads the pages one per idle moment after the first frame, and stops when told', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
    try {
      const pages = ['Dashboard', 'Billing', 'Reports'].map((name) => {
        const page = (() => null) as unknown as PageComponent;
        page.preload = vi.fn(async () => name);
        return page;
      });
      const stop = preloadPages(pages);
      expect(pages[0]?.preload).not.toHaveBeenCalled();
      vi.advanceTimersToNextFrame();
      vi.advanceTimersToNextTimer();
      expect(pages.map((page) => vi.mocked(page.preload)?.mock.calls.length)).toEqual([1, 0, 0]);
      vi.advanceTimersToNextTimer();
      expect(pages.map((page) => vi.mocked(page.preload)?.mock.calls.length)).toEqual([1, 1, 0]);
      stop();
      vi.runAllTimers();
      expect(pages[2]?.preload).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });
});
