import { act, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DataTable, type Column } from './DataTable';

interface Row {
  id: string;
  name: string;
}

// The table's own estimate, so that an offset names the same row before and after drawing.
const ROW_HEIGHT = 49;
const rows: Row[] = Array.from({ length: 5_000 }, (_, index) => ({ id: `c-${index}`, name: `Customer ${index}` }));
const columns: Column<Row>[] = [{ id: 'name', header: 'Name', text: (row) => row.name }];

// jsdom lays nothing out: every drawn row is given a height, the list starts at the top.
beforeEach(() => {
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const height = this.matches('[data-index]') ? ROW_HEIGHT : 0;
    return { x: 0, y: -window.scrollY, top: -window.scrollY, left: 0, right: 800, bottom: height, width: 800, height, toJSON: () => ({}) };
  });
});
afterEach(() => {
  vi.restoreAllMocks();
  window.scrollY = 0;
});

function scrollTo(offset: number) {
  act(() => {
    window.scrollY = offset;
    window.dispatchEvent(new Event('scroll'));
  });
}

const names = () => within(screen.getByRole('table')).getAllByRole('row').slice(1).map((row) => row.textContent);

describe('DataTable over a long list', () => {
  it('puts only the rows near the window in the page, and every row is one scroll away', () => {
    render(<DataTable label="Customers" columns={columns} rows={rows} />);
    expect(screen.getByRole('table')).toHaveAttribute('aria-rowcount', String(rows.length + 1));
    const first = names();
    expect(first[0]).toBe('Customer 0');
    expect(first.length).toBeLessThan(60);

    scrollTo(2_500 * ROW_HEIGHT);
    expect(names()).toContain('Customer 2500');
    expect(names()).not.toContain('Customer 0');

    scrollTo(rows.length * ROW_HEIGHT);
    expect(names().at(-1)).toBe('Customer 4999');
    expect(screen.getByRole('row', { name: 'Customer 4999' })).toHaveAttribute('aria-rowindex', String(rows.length + 1));
  });

  it('follows a list that shrinks while scrolled far down', () => {
    const { rerender } = render(<DataTable label="Customers" columns={columns} rows={rows} />);
    scrollTo(4_000 * ROW_HEIGHT);
    rerender(<DataTable label="Customers" columns={columns} rows={rows.slice(0, 3)} />);
    expect(names()).toEqual(['Customer 0', 'Customer 1', 'Customer 2']);
  });
});
