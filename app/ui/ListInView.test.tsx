import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ListInView } from './ListInView';

const ESTIMATE = 40;
const MEASURED = 100;
const rows = Array.from({ length: 1_000 }, (_, index) => `Row ${index}`);

// A resize observer that reports only when told, as a browser reports after a frame's layout.
const observers = new Set<{ callback: ResizeObserverCallback; targets: Set<Element> }>();
class ReportWhenTold {
  private readonly entry: { callback: ResizeObserverCallback; targets: Set<Element> };
  constructor(callback: ResizeObserverCallback) {
    this.entry = { callback, targets: new Set() };
    observers.add(this.entry);
  }
  observe(target: Element) {
    this.entry.targets.add(target);
  }
  unobserve(target: Element) {
    this.entry.targets.delete(target);
  }
  disconnect() {
    observers.delete(this.entry);
  }
}
function reportLayout() {
  act(() => {
    for (const { callback, targets } of [...observers]) {
      const entries = [...targets].map((target) => ({ target }) as unknown as ResizeObserverEntry);
      if (entries.length > 0) callback(entries, {} as ResizeObserver);
    }
  });
}

afterEach(() => {
  observers.clear();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('ListInView', () => {
  it('reads where the list starts and how tall its rows are when the layout is reported, not while drawing', () => {
    vi.stubGlobal('ResizeObserver', ReportWhenTold);
    const reads = vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
      const height = this.matches('[data-index]') ? MEASURED : 0;
      return { x: 0, y: 0, top: 0, left: 0, right: 800, bottom: height, width: 800, height, toJSON: () => ({}) };
    });
    render(<ListInView rows={rows} rowKey={(row) => row} renderRow={(row) => row} estimate={ESTIMATE} label="Rows" />);
    expect(reads).not.toHaveBeenCalled();
    expect(screen.queryByText('Row 0')).toBeNull();

    // The first report places the list; its rows are drawn at the estimate, none of them read.
    reportLayout();
    const estimated = screen.getAllByRole('listitem').filter((item) => item.hasAttribute('data-index')).length;
    expect(screen.getByText('Row 0')).toBeInTheDocument();
    expect(reads.mock.calls.length).toBe(1);

    // The next report measures them: taller rows fill the window with fewer of them.
    reportLayout();
    const measured = screen.getAllByRole('listitem').filter((item) => item.hasAttribute('data-index')).length;
    expect(measured).toBeLessThan(estimated);
    expect(measured).toBeGreaterThan(0);
  });
});
