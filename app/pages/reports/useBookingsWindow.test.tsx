import { act, renderHook, waitFor } from '@testing-library/react';
import { raiseDataChanged } from '../../data/events';
import { ownerCore } from '../../testing';
import { useBookingsWindow } from './useBookingsWindow';

const TODAY = '2026-12-17';
// One day's bookings, so the list is one head and then the bookings in record order.
const BOOKINGS = Array.from({ length: 650 }, (_, i) => ({ id: `ap-${1000 + i}`, clientName: `Client ${i}`, date: TODAY, time: '10:00 AM' }));

const fromOf = (path: string) => Number(new URL(path, 'http://core.test').searchParams.get('from'));

describe('useBookingsWindow', () => {
  it('reads the blocks coming into view, and on a re-read only those in and next to the view', async () => {
    const core = ownerCore({ appointments: BOOKINGS });
    const asked = () => core.requests('GET', '/api/figures/bookings').map((request) => fromOf(request.path));
    const { result } = renderHook(() => useBookingsWindow(TODAY));
    await waitFor(() => expect(result.current.entries).toBe(651));
    expect(result.current.bookings).toBe(650);
    expect(result.current.entryAt(0)).toEqual({ kind: 'day', head: 'Today' });

    // Scrolled end to end: every block is read once.
    for (let first = 0; first < 651; first += 100) act(() => result.current.want(first, first + 99));
    await waitFor(() => expect(result.current.entryAt(650)).toMatchObject({ kind: 'booking', index: 649 }));
    expect([...new Set(asked())].sort((a, b) => a - b)).toEqual([0, 100, 200, 300, 400, 500, 600]);

    // Back near the top: a change reads the top blocks again, not the whole list.
    act(() => result.current.want(0, 40));
    const before = asked().length;
    act(() => raiseDataChanged('appointments'));
    await waitFor(() => expect(asked().length).toBeGreaterThan(before));
    expect(asked().slice(before).sort((a, b) => a - b)).toEqual([0, 100]);
    expect(result.current.entryAt(650)).toBeUndefined();
    expect(result.current.entryAt(1)).toMatchObject({ kind: 'booking', index: 0 });
  });
});
