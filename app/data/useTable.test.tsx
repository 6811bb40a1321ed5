import { act, renderHook, waitFor } from '@testing-library/react';
import type { Row } from './dataApi';
import { raiseDataChanged } from './events';
import { fakeCore, OWNER, ownerCore, stubFetch } from '../testing';
import { useTable, type TableState } from './useTable';

interface Bill extends Row {
  total: number;
  billNumber?: string;
}

const BILLS: Bill[] = [
  { id: 'b1', total: 100 },
  { id: 'b2', total: 200 },
  { id: 'b3', total: 300 },
];

async function openTable(seed: Bill[] = BILLS, pollMs?: number) {
  const server = ownerCore({ bills: seed });
  const hook = renderHook(() => useTable<Bill>('bills', { pollMs }));
  await waitFor(() => expect(hook.result.current.loading).toBe(false));
  return { server, ...hook, reads: () => server.sent.filter((r) => r.method === 'GET').length };
}

/** A read held while row b4 is created, then let go: it saw the store before the create. */
async function readOverlappingACreate<T extends Row & { total: number }>(
  server: ReturnType<typeof ownerCore>,
  result: { current: TableState<T> },
): Promise<void> {
  const releaseRead = server.hold('GET');
  let staleRead: Promise<void> = Promise.resolve();
  act(() => {
    staleRead = result.current.refetch();
  });
  await act(() => result.current.create({ id: 'b4', total: 400 } as T).then(() => undefined));
  await act(async () => {
    releaseRead();
    await staleRead;
  });
}

describe('useTable reading', () => {
  it('shows the rows in the order answered', async () => {
    const { result } = await openTable();
    expect(result.current.items.map((b) => b.id)).toEqual(['b1', 'b2', 'b3']);
    expect(result.current.error).toBeNull();
  });

  it('keeps an empty list and the sentence when the first read is refused', async () => {
    ownerCore().refuse('GET', 401, 'Not logged in.');
    const { result } = renderHook(() => useTable<Bill>('bills'));
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.items).toEqual([]);
    expect(result.current.error).toBe('Not logged in.');
    // An empty list after a refusal is no read: figures over it must wait.
    expect(result.current.loaded).toBe(false);
    await act(() => result.current.refetch());
    expect(result.current.loaded).toBe(true);
  });

  it('counts as read only once a read has answered rows', async () => {
    const server = ownerCore({ bills: BILLS });
    const release = server.hold('GET');
    const { result } = renderHook(() => useTable<Bill>('bills'));
    expect(result.current.loaded).toBe(false);
    release();
    await waitFor(() => expect(result.current.loaded).toBe(true));
    expect(result.current.items).toHaveLength(3);
  });

  it.each([
    ['window focus', () => window.dispatchEvent(new Event('focus'))],
    ['a visibility change', () => document.dispatchEvent(new Event('visibilitychange'))],
    ['a change of its table', () => raiseDataChanged('bills')],
  ])('reads again on %s', async (_, trigger) => {
    const { reads } = await openTable();
    act(trigger);
    await waitFor(() => expect(reads()).toBe(2));
  });

  it('ignores changes of other tables and events without a table', async () => {
    const { reads, result } = await openTable();
    act(() => {
      raiseDataChanged('services');
      window.dispatchEvent(new CustomEvent('salon:data-changed'));
    });
    await act(() => result.current.refetch());
    expect(reads()).toBe(2);
  });

  it('polls every period, also while hidden, and stops when gone', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { reads, unmount } = await openTable(BILLS, 20_000);
    act(() => vi.advanceTimersByTime(10_000));
    expect(reads()).toBe(1);
    act(() => vi.advanceTimersByTime(10_000));
    await waitFor(() => expect(reads()).toBe(2));
    act(() => vi.advanceTimersByTime(20_000));
    await waitFor(() => expect(reads()).toBe(3));
    unmount();
    act(() => vi.advanceTimersByTime(60_000));
    expect(reads()).toBe(3);
  });

  it.each([
    ['bills', 0],
    ['services', 2],
  ])('while nobody is signed in, polls %s only if anyone may read it', async (table, polls) => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const core = fakeCore({ accounts: [OWNER], tables: { bills: BILLS, services: [{ id: 'svc-1' }] } });
    renderHook(() => useTable(table, { pollMs: 20_000 }));
    await waitFor(() => expect(core.sent).toHaveLength(1));
    act(() => vi.advanceTimersByTime(40_000));
    await waitFor(() => expect(core.sent).toHaveLength(1 + polls));
  });

  it('does not poll without a period', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { reads } = await openTable();
    act(() => vi.advanceTimersByTime(100_000));
    expect(reads()).toBe(1);
  });
});

describe('useTable unchanged answers', () => {
  // A table that answers 304 to the tag of the rows it last sent.
  function keptTable() {
    const sent = stubFetch((request) =>
      request.headers['If-None-Match'] === '"v1"'
        ? { status: 304, body: null, headers: { ETag: '"v1"' } }
        : { body: { rows: BILLS }, headers: { ETag: '"v1"' } },
    );
    const hook = renderHook(() => useTable<Bill>('kept_bills'));
    return { sent, ...hook };
  }

  it('keeps the very list it holds, so that nothing is drawn again', async () => {
    const { result, sent } = keptTable();
    await waitFor(() => expect(result.current.loading).toBe(false));
    const first = result.current.items;
    await act(() => result.current.refetch());
    expect(sent).toHaveLength(2);
    expect(result.current.items).toBe(first);
  });

  it('still puts the stored rows back over a change of its own', async () => {
    const { result } = keptTable();
    await waitFor(() => expect(result.current.loading).toBe(false));
    act(() => result.current.setItems((list) => [{ id: 'b0', total: 1 }, ...list]));
    await act(() => result.current.refetch());
    expect(result.current.items).toEqual(BILLS);
  });
});

describe('useTable changes', () => {
  it('shows a created row at once and then the row as stored', async () => {
    const { server, result } = await openTable();
    server.override((request) =>
      request.method === 'POST' ? { body: { row: { id: 'b4', total: 400, billNumber: 'VL-2026-00004' } } } : undefined,
    );
    let pending: Promise<Bill | undefined> = Promise.resolve(undefined);
    act(() => {
      pending = result.current.create({ id: 'b4', total: 400, billNumber: 'preview' });
    });
    expect(result.current.items.at(-1)).toEqual({ id: 'b4', total: 400, billNumber: 'preview' });
    const stored = await act(() => pending);
    expect(stored?.billNumber).toBe('VL-2026-00004');
    expect(result.current.items.at(-1)?.billNumber).toBe('VL-2026-00004');
  });

  it('takes a refused create back, answers nothing and hands over the sentence', async () => {
    const { result } = await openTable();
    let stored: Bill | undefined = { id: 'x', total: 0 };
    const onRefused = vi.fn();
    await act(async () => {
      stored = await result.current.create({ id: 'b2', total: 999 }, onRefused);
    });
    expect(stored).toBeUndefined();
    expect(onRefused).toHaveBeenCalledWith('A row with that id already exists.');
    // The row the store holds under that id is another one, and stays in the list.
    expect(result.current.items).toEqual(BILLS);
    expect(result.current.error).toBe('A row with that id already exists.');
  });

  it('sends nothing for an update of a row it does not hold', async () => {
    const { server, result } = await openTable();
    await act(() => result.current.update('nope', { total: 1 }));
    expect(server.sent.filter((r) => r.method === 'PUT')).toHaveLength(0);
  });

  it('builds an update on the row as it is at that moment', async () => {
    const { server, result } = await openTable();
    await act(async () => {
      void result.current.update('b1', (bill) => ({ ...bill, total: bill.total + 1 }));
      await result.current.update('b1', (bill) => ({ ...bill, total: bill.total + 1 }));
    });
    expect(result.current.items[0]?.total).toBe(102);
    expect(server.tables.get('bills')?.[0]).toEqual({ id: 'b1', total: 102 });
  });

  it('puts a refused update back in its place and hands over the sentence', async () => {
    const { server, result } = await openTable();
    await act(() => result.current.update('b2', { total: 250 }));
    server.refuse('PUT', 403, 'You do not have permission to do that.');
    const onRefused = vi.fn();
    await act(() => result.current.update('b2', { total: 0 }, onRefused));
    expect(onRefused).toHaveBeenCalledWith('You do not have permission to do that.');
    expect(result.current.items).toEqual([BILLS[0], { id: 'b2', total: 250 }, BILLS[2]]);
    expect(result.current.error).toBe('You do not have permission to do that.');
  });

  it('keeps a later update when an earlier one is refused', async () => {
    const { server, result } = await openTable();
    const release = server.hold('PUT');
    await act(async () => {
      const first = result.current.update('b2', { total: 1 });
      await result.current.update('b2', { total: 2 });
      release({ status: 403, body: { error: 'No.' } });
      await first;
    });
    expect(result.current.items[1]).toEqual({ id: 'b2', total: 2 });
  });

  it('puts a row whose removal was refused back at the end', async () => {
    const { server, result } = await openTable();
    server.refuse('DELETE', 403, 'You do not have permission to do that.');
    const onRefused = vi.fn();
    let pending: Promise<void> = Promise.resolve();
    act(() => {
      pending = result.current.remove('b1', onRefused);
    });
    expect(result.current.items.map((b) => b.id)).toEqual(['b2', 'b3']);
    await act(() => pending);
    expect(onRefused).toHaveBeenCalledWith('You do not have permission to do that.');
    expect(result.current.items.map((b) => b.id)).toEqual(['b2', 'b3', 'b1']);
  });
});

describe('useTable out-of-date answers', () => {
  it('drops a read that answers after a newer one', async () => {
    const { server, result } = await openTable();
    const releaseOld = server.hold('GET');
    let oldRead: Promise<void> = Promise.resolve();
    act(() => {
      oldRead = result.current.refetch();
    });
    server.tables.set('bills', [{ id: 'b9', total: 9 } as Bill]);
    await act(() => result.current.refetch());
    await act(async () => {
      releaseOld();
      await oldRead;
    });
    expect(result.current.items).toEqual([{ id: 'b9', total: 9 }]);
  });

  it('drops a read that overlapped a write, then reads again once the write has answered', async () => {
    const { server, result, reads } = await openTable();
    await readOverlappingACreate(server, result);
    expect(result.current.items.map((b) => b.id)).toEqual(['b1', 'b2', 'b3', 'b4']);
    await waitFor(() => expect(reads()).toBe(3));
    expect(result.current.items.map((b) => b.id)).toEqual(['b1', 'b2', 'b3', 'b4']);
  });
});

describe('useTable re-reads of what changed', () => {
  interface Entry extends Row {
    total: number;
  }
  // Keeps id and total only, and none of a negative total: the stored rows carry more.
  const decode = vi.fn((value: unknown): Entry | null => {
    const { id, total } = value as Entry;
    return total >= 0 ? { id, total } : null;
  });
  const SEED = [
    { id: 'b1', total: 100, note: 'one' },
    { id: 'b2', total: -1, note: 'two' },
    { id: 'b3', total: 300, note: 'three' },
  ];
  type Stored = (typeof SEED)[number];
  const b4 = { id: 'b4', total: 400, note: 'four' };
  const b5 = { id: 'b5', total: 500, note: 'five' };

  function open(seed: Stored[] = SEED) {
    const server = ownerCore({ bills: seed });
    const hook = renderHook(() => useTable<Entry>('bills', { decode }));
    const reads = () => server.sent.filter((r) => r.method === 'GET').map((r) => r.path);
    return { server, reads, ...hook };
  }

  it.each<[string, (rows: Stored[]) => Stored[]]>([
    ['a row added', (rows) => [...rows, b4]],
    ['a row changed', (rows) => rows.map((r) => (r.id === 'b3' ? { ...r, total: 333 } : r))],
    ['a row removed', (rows) => rows.filter((r) => r.id !== 'b1')],
    ['a row removed and written again', (rows) => [...rows.filter((r) => r.id !== 'b1'), { ...SEED[0]!, total: 111 }]],
    ['a row that read as nothing now reads', (rows) => rows.map((r) => (r.id === 'b2' ? { ...r, total: 200 } : r))],
    ['a row that read now reads as nothing', (rows) => rows.map((r) => (r.id === 'b1' ? { ...r, total: -5 } : r))],
    ['the order changed', (rows) => [rows[2]!, rows[0]!, rows[1]!]],
    ['several at once', (rows) => [...rows.slice(1).map((r) => ({ ...r, total: r.total + 1 })), b5, b4]],
    ['every row removed', () => []],
    ['nothing in the end', (rows) => rows],
  ])('after %s, hold what a fresh read holds', async (_, change) => {
    const { server, reads, result } = open();
    await waitFor(() => expect(result.current.loaded).toBe(true));
    server.tables.set('bills', change(server.tables.get('bills') as Stored[]));
    await act(() => result.current.refetch());
    const merged = result.current.items;
    expect(reads()).toEqual(['/api/data/bills', '/api/data/bills?changedSince=t1']);

    const fresh = renderHook(() => useTable<Entry>('bills', { decode }));
    await waitFor(() => expect(fresh.result.current.loaded).toBe(true));
    expect(merged).toEqual(fresh.result.current.items);
    // Unchanged since: the very same list.
    await act(() => result.current.refetch());
    expect(result.current.items).toBe(merged);
  });

  it('decodes only the changed rows, and writes over the stored rows a change brought', async () => {
    const { server, result } = open();
    await waitFor(() => expect(result.current.loaded).toBe(true));
    server.tables.set('bills', [...SEED.map((r) => (r.id === 'b3' ? { ...r, note: 'changed' } : r)), b4]);
    decode.mockClear();
    await act(() => result.current.refetch());
    expect(decode.mock.calls.map(([row]) => (row as Row).id)).toEqual(['b3', 'b4']);
    await act(() => result.current.update('b3', { total: 301 }));
    await act(() => result.current.update('b4', { total: 401 }));
    expect(server.tables.get('bills')?.slice(2)).toEqual([
      { id: 'b3', total: 301, note: 'changed' },
      { id: 'b4', total: 401, note: 'four' },
    ]);
  });

  it('asks again from the list it holds when a changed read overlapped a write', async () => {
    const { server, reads, result } = open();
    await waitFor(() => expect(result.current.loaded).toBe(true));
    server.tables.set('bills', [...SEED, b5]);
    await readOverlappingACreate(server, result);
    await waitFor(() => expect(reads()).toHaveLength(3));
    // The dropped answer's version was never held: the read after it asks from the first.
    expect(reads().slice(1)).toEqual(['/api/data/bills?changedSince=t1', '/api/data/bills?changedSince=t1']);
    await waitFor(() => expect(result.current.items.map((b) => b.id)).toEqual(['b1', 'b3', 'b5', 'b4']));
  });
});

describe('useTable on demand', () => {
  it('reads nothing, not even on focus or a data-change event, until asked for, then follows the store', async () => {
    const server = ownerCore({ bills: BILLS });
    const { result } = renderHook(() => useTable<Bill>('bills', { onDemand: true }));
    act(() => {
      window.dispatchEvent(new Event('focus'));
      raiseDataChanged('bills');
    });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(server.sent.filter((r) => r.method === 'GET')).toHaveLength(0);
    expect(result.current.loaded).toBe(false);
    act(() => result.current.demand());
    await waitFor(() => expect(result.current.items.map((b) => b.id)).toEqual(['b1', 'b2', 'b3']));
    act(() => raiseDataChanged('bills'));
    await waitFor(() => expect(server.sent.filter((r) => r.method === 'GET')).toHaveLength(2));
  });
});
