import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { DATA_CHANGED_EVENT, type DataChangedDetail } from '../../data/events';
import { ActivityLogPanel } from './ActivityLogPanel';
import { auditLineOf, type AuditEntry } from './auditEntry';
import { ownerCore, type FakeCore } from '../../testing';
import { bill, expense } from './auditFixtures';

// Counted, to see which rows a change draws again.
vi.mock('./auditEntry', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./auditEntry')>();
  return { ...actual, auditLineOf: vi.fn(actual.auditLineOf) };
});

function openPanel(entries: AuditEntry[], seed: Record<string, { id: string }[]> = {}) {
  const server = ownerCore(seed, entries);
  const user = userEvent.setup();
  return { server, user };
}

const rows = () => screen.getAllByRole('listitem');
const reads = (server: FakeCore) =>
  server.sent.filter((request) => request.method === 'GET').map((request) => request.path);

describe('ActivityLogPanel', () => {
  it('lists the entries with who and when, and filters by table', async () => {
    const { server, user } = openPanel([bill('1', { action: 'update' }), expense('2')]);
    render(<ActivityLogPanel />);
    expect(screen.getByRole('status')).toHaveTextContent('Loading…');
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(rows()[0]).toHaveTextContent(/^Edited Bill VL-1 · Meera · ₹1,500.* · by Asha \(owner\)$/);
    expect(within(rows()[0]!).queryByRole('button')).toBeNull();
    expect(within(rows()[1]!).getByRole('button', { name: 'Restore' })).toBeEnabled();

    await user.selectOptions(screen.getByRole('combobox', { name: 'Show' }), 'Bills only');
    await waitFor(() => expect(rows()).toHaveLength(1));
    await user.selectOptions(screen.getByRole('combobox', { name: 'Show' }), 'Expenses only');
    await waitFor(() => expect(rows()[0]).toHaveTextContent('Deleted Expense · Rent'));
    expect(reads(server)).toEqual(['/api/audit', '/api/audit?table=bills', '/api/audit?table=expenses']);
  });

  it('shows the empty text when a filter keeps nothing', async () => {
    const { user } = openPanel([expense('2')]);
    render(<ActivityLogPanel />);
    await waitFor(() => expect(rows()).toHaveLength(1));
    await user.selectOptions(screen.getByRole('combobox', { name: 'Show' }), 'Bills only');
    expect(await screen.findByText('No edits or deletes yet.')).toBeVisible();
  });

  it('drops an answer that arrives after a newer filter was chosen', async () => {
    const { server, user } = openPanel([bill('1'), expense('2')]);
    const releaseFirst = server.hold('GET', '/api/audit');
    render(<ActivityLogPanel />);
    await user.selectOptions(screen.getByRole('combobox', { name: 'Show' }), 'Expenses only');
    await waitFor(() => expect(rows()).toHaveLength(1));
    releaseFirst({ body: { entries: [bill('1'), expense('2')] } });
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(rows()).toHaveLength(1);
    expect(rows()[0]).toHaveTextContent('Expense');
  });

  it.each([
    [{ status: 403, body: { error: 'Only the owner can see the activity log.' } }, 'Only the owner can see the activity log.'],
    [{ status: 500, body: {} }, 'Could not load the activity log.'],
    [{ status: 200, body: { rows: [] } }, 'Could not load the activity log.'],
  ])('shows a failed reading: %j', async (reply, sentence) => {
    const { server } = openPanel([]);
    server.override(() => reply);
    render(<ActivityLogPanel />);
    expect(await screen.findByRole('alert')).toHaveTextContent(sentence);
    expect(screen.queryByText('Loading…')).toBeNull();
  });

  it('restores a deleted bill, tells the bills hooks and marks the entry restored', async () => {
    const { server, user } = openPanel([bill('1'), expense('2')]);
    const changed: string[] = [];
    const listen = (event: Event) => changed.push((event as CustomEvent<DataChangedDetail>).detail.table);
    window.addEventListener(DATA_CHANGED_EVENT, listen);
    render(<ActivityLogPanel />);
    await waitFor(() => expect(rows()).toHaveLength(2));

    const release = server.hold('POST', '/api/audit/restore');
    await user.click(within(rows()[0]!).getByRole('button', { name: 'Restore' }));
    expect(within(rows()[0]!).getByRole('button', { name: 'Restoring…' })).toBeDisabled();
    expect(within(rows()[1]!).getByRole('button', { name: 'Restore' })).toBeDisabled();
    release();

    expect(await screen.findByRole('status')).toHaveTextContent('Bill VL-1 · Meera · ₹1,500 restored.');
    await waitFor(() => expect(rows()[0]).toHaveTextContent(' · restored '));
    expect(within(rows()[0]!).queryByRole('button')).toBeNull();
    expect(server.sent.find((request) => request.method === 'POST')?.body).toBe('{"id":"1"}');
    expect(server.tables.get('bills')).toEqual([{ id: 'bill-1', billNumber: 'VL-1', customerName: 'Meera', totalAmount: 1500 }]);
    expect(changed).toEqual(['bills']);
    window.removeEventListener(DATA_CHANGED_EVENT, listen);
  });

  it('keeps a refused restore\'s sentence after reading the list again', async () => {
    const { server, user } = openPanel([bill('1')], { bills: [{ id: 'bill-1' }] });
    const changed = vi.fn();
    window.addEventListener(DATA_CHANGED_EVENT, changed);
    render(<ActivityLogPanel />);
    await waitFor(() => expect(rows()).toHaveLength(1));
    await user.click(screen.getByRole('button', { name: 'Restore' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('A record with the same id exists again.');
    await waitFor(() => expect(reads(server)).toHaveLength(2));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Restore' })).toBeEnabled());
    expect(screen.getByRole('alert')).toHaveTextContent('A record with the same id exists again.');
    expect(changed).not.toHaveBeenCalled();
    window.removeEventListener(DATA_CHANGED_EVENT, changed);
  });

  it('draws again only the rows with a Restore button while a restore runs', async () => {
    const restoredAt = '2026-03-02T10:00:00.000Z';
    const { server, user } = openPanel([bill('1'), bill('2', { action: 'update' }), expense('3'), expense('4', { restoredAt })]);
    render(<ActivityLogPanel />);
    await waitFor(() => expect(rows()).toHaveLength(4));
    const release = server.hold('POST', '/api/audit/restore');
    vi.mocked(auditLineOf).mockClear();
    await user.click(within(rows()[0]!).getByRole('button', { name: 'Restore' }));
    expect(within(rows()[2]!).getByRole('button', { name: 'Restore' })).toBeDisabled();
    expect(vi.mocked(auditLineOf).mock.calls.map(([entry]) => entry.id)).toEqual(['1', '3']);
    release();
    await waitFor(() => expect(rows()[0]).toHaveTextContent(' · restored '));
  });
});
