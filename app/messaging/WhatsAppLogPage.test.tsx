import { act, screen, waitFor, within } from '@testing-library/react';
import { deferred, renderAsRole, type FakeCore, type Reply, type SentRequest } from '../testing';
import * as whatsapp from './whatsapp';
import type { WhatsAppSendResult } from './whatsapp';
import { WhatsAppLogPage } from './WhatsAppLogPage';

vi.mock('./whatsapp', async (original) => ({ ...(await original<typeof import('./whatsapp')>()) }));

const at = (hour: number, minute: number) => new Date(2026, 2, 5, hour, minute).toISOString();
const entry = (id: string, fields: Record<string, unknown>) => ({
  id,
  customerName: 'Asha',
  mobile: '98765 43210',
  type: 'bill',
  message: 'Your bill',
  date: at(10, 0),
  status: 'sent',
  statusDetail: 'Opened WhatsApp with the message ready — tap Send in the chat.',
  ...fields,
});

const sent = entry('wa-1000', { customerName: "D'Souza", type: 'offer', date: at(9, 5) });
const failed = entry('wa-2000', {
  customerName: 'ராதா',
  mobile: 'none',
  type: 'appointment-confirmation',
  date: at(14, 30),
  status: 'failed',
  statusDetail: 'Enter a valid mobile number first.',
});
const odd = entry('wa-3000', { customerName: 'Old list', type: 'sms', status: 'queued' });

const rows = () => screen.getAllByRole('row').slice(1);
const answerConfirm = (yes: boolean) => vi.stubGlobal('confirm', vi.fn(() => yes));

function openedWindow() {
  vi.spyOn(window, 'open').mockReturnValue({ document: document.implementation.createHTMLDocument() } as unknown as Window);
}

// The core's answer of this moment, as the fake routes give it: an override that passes a request on.
function passedOn(core: FakeCore, request: SentRequest): Reply {
  const { status, body } = core.state.answer({ method: request.method, path: request.path, token: request.headers.Authorization?.replace(/^Bearer /, '') });
  return { status, body };
}

describe('WhatsAppLogPage', () => {
  it('shows only the empty panel for an empty log, once the core has answered', async () => {
    let release = () => {};
    const { core } = await renderAsRole('owner', <WhatsAppLogPage />, {}, { setup: (held) => (release = held.hold('GET', '/api/figures/messages')) });
    await waitFor(() => expect(core.requests('GET', '/api/figures/messages')).toHaveLength(1));
    expect(screen.queryByText('No WhatsApp messages yet')).not.toBeInTheDocument();
    expect(screen.queryByRole('table')).not.toBeInTheDocument();
    release();
    expect(await screen.findByText('No WhatsApp messages yet')).toBeVisible();
    expect(screen.getByText('Offer, bill, and booking confirmation messages sent through WhatsApp will show up here.')).toBeVisible();
    expect(screen.queryByRole('button', { name: 'Clear all' })).not.toBeInTheDocument();
    expect(screen.queryByRole('table')).not.toBeInTheDocument();
  });

  it('lists newest first with labels, local dates and pills; only failed entries offer a retry', async () => {
    const { core } = await renderAsRole('manager', <WhatsAppLogPage />, { whatsapp_log: [sent, failed, odd] });
    await screen.findByRole('table', { name: 'WhatsApp messages' });
    const heads = screen.getAllByRole('columnheader');
    expect(heads.map((head) => head.textContent)).toEqual(['Customer', 'Mobile', 'Type', 'Date', 'Status', 'Action']);
    expect(heads[5]?.querySelector('.sr-only')).toBeNull();
    const cells = rows().map((row) => within(row).getAllByRole('cell').slice(0, 5).map((cell) => cell.textContent));
    expect(cells).toEqual([
      ['Old list', '98765 43210', '', '5 Mar, 10:00 am', 'Failed'],
      ['ராதா', 'none', 'Appointment Confirmation', '5 Mar, 02:30 pm', 'Failed'],
      ["D'Souza", '98765 43210', 'Offer', '5 Mar, 09:05 am', 'Sent'],
    ]);
    expect(screen.getAllByRole('button', { name: 'Retry' })).toHaveLength(1);
    expect(within(rows()[1]!).getByRole('button', { name: 'Retry' })).toBeVisible();
    expect(within(rows()[1]!).getByText('Failed').closest('[title]')).toHaveAttribute('title', 'Enter a valid mobile number first.');
    expect(screen.getByRole('button', { name: "Delete message to D'Souza" })).toBeVisible();
    expect(screen.getByRole('button', { name: 'Delete message to ராதா' })).toBeVisible();
    // The core lists them a window at a time: the page never reads the whole table.
    expect(core.requests('GET', '/api/data/whatsapp_log')).toHaveLength(0);
  });

  it('shows a line the core has not answered yet as loading', async () => {
    const { core } = await renderAsRole('owner', <WhatsAppLogPage />, {}, {
      setup: (held) =>
        held.override((request) =>
          request.path.startsWith('/api/figures/messages') ? { status: 200, body: { messages: 2, from: 0, window: [{ index: 0, row: sent }] } } : undefined,
        ),
    });
    await screen.findByRole('table', { name: 'WhatsApp messages' });
    expect(rows().map((row) => row.textContent)).toEqual([expect.stringContaining("D'Souza"), 'Loading…']);
    expect(rows()[1]).toHaveAttribute('aria-busy', 'true');
    expect(core.requests('GET', '/api/data/whatsapp_log')).toHaveLength(0);
  });

  it('retries a failed entry as a new row on top and keeps the failed one', async () => {
    openedWindow();
    const retried = entry('wa-2000', { ...failed, mobile: '98765 43210' });
    const { core, user } = await renderAsRole('owner', <WhatsAppLogPage />, { whatsapp_log: [retried] });
    const release = core.hold('POST', '/api/data/whatsapp_log');
    await user.click(await screen.findByRole('button', { name: 'Retry' }));
    // Handed over: the button is free again while the new entry is being stored.
    await waitFor(() => expect(core.requests('POST', '/api/data/whatsapp_log')).toHaveLength(1));
    expect(within(rows()[0]!).getByRole('button', { name: 'Retry' })).toBeEnabled();
    release();
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(within(rows()[0]!).getByText('Sent')).toBeVisible();
    expect(within(rows()[1]!).getByText('Failed')).toBeVisible();
    expect(within(rows()[1]!).getByRole('button', { name: 'Retry' })).toBeEnabled();
    expect(core.tables.get('whatsapp_log')).toHaveLength(2);
    expect(core.tables.get('whatsapp_log')?.[1]).toMatchObject({ status: 'sent', type: 'appointment-confirmation', message: 'Your bill' });
  });

  it('marks the running retry and disables its button until it ends', async () => {
    const handOver = deferred<WhatsAppSendResult>();
    const send = vi.spyOn(whatsapp, 'sendWhatsAppMessage').mockReturnValueOnce(handOver.promise);
    const { user } = await renderAsRole('owner', <WhatsAppLogPage />, { whatsapp_log: [failed] });
    await user.click(await screen.findByRole('button', { name: 'Retry' }));
    expect(screen.getByRole('button', { name: 'Retrying…' })).toBeDisabled();
    expect(send).toHaveBeenCalledWith('none', 'Your bill');
    handOver.resolve({ ok: false, message: 'Enter a valid mobile number first.' });
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(screen.getAllByRole('button', { name: 'Retry' })).toHaveLength(2);
  });

  it.each([
    ['one entry', 'Delete message to Asha', 'Remove this message from the log?'],
    ['the whole log', 'Clear all', 'Clear the entire WhatsApp log? This cannot be undone.'],
  ])('asks before removing %s; no keeps everything', async (_, button, question) => {
    answerConfirm(false);
    const { core, user } = await renderAsRole('owner', <WhatsAppLogPage />, { whatsapp_log: [entry('wa-1', {}), failed] });
    await user.click(await screen.findByRole('button', { name: button }));
    expect(window.confirm).toHaveBeenCalledWith(question);
    expect(rows()).toHaveLength(2);
    expect(core.requests('DELETE', '/api/data/whatsapp_log')).toHaveLength(0);
  });

  it('deletes one entry after a yes, and keeps it when the core refuses', async () => {
    answerConfirm(true);
    const { core, user } = await renderAsRole('owner', <WhatsAppLogPage />, { whatsapp_log: [entry('wa-1', {}), failed] });
    await user.click(await screen.findByRole('button', { name: 'Delete message to Asha' }));
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(core.requests('DELETE', '/api/data/whatsapp_log?id=wa-1')).toHaveLength(1);

    core.refuse('DELETE', 500, 'Could not read or save data on this device.');
    await user.click(screen.getByRole('button', { name: 'Delete message to ராதா' }));
    expect(await screen.findByText('ராதா')).toBeVisible();
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not read or save data on this device.');
  });

  it('clears the whole log after a yes and shows the empty panel', async () => {
    answerConfirm(true);
    const { core, user } = await renderAsRole('owner', <WhatsAppLogPage />, { whatsapp_log: [sent, failed, odd] });
    await user.click(await screen.findByRole('button', { name: 'Clear all' }));
    expect(await screen.findByText('No WhatsApp messages yet')).toBeVisible();
    await waitFor(() => expect(core.tables.get('whatsapp_log')).toEqual([]));
    expect(core.requests('DELETE', '/api/data/whatsapp_log').map((r) => r.path)).toEqual(
      ['wa-1000', 'wa-2000', 'wa-3000'].map((id) => `/api/data/whatsapp_log?id=${id}`),
    );
    expect(core.requests('GET', '/api/figures/message-ids')).toHaveLength(1);
    expect(core.requests('GET', '/api/data/whatsapp_log')).toHaveLength(0);
  });

  it('reads the list again once after a burst of removals, and shows where they left it', async () => {
    answerConfirm(true);
    const log = Array.from({ length: 12 }, (_, i) => entry(`wa-${100 + i}`, { customerName: `Client ${i}` }));
    const { core, user } = await renderAsRole('owner', <WhatsAppLogPage />, { whatsapp_log: log });
    await waitFor(() => expect(rows()).toHaveLength(12));
    const before = core.requests('GET', '/api/figures/messages').length;
    // The first read after a removal answers the log as it was then; the removals go on meanwhile.
    const release = core.hold('GET', '/api/figures/messages');
    await user.click(await screen.findByRole('button', { name: 'Clear all' }));
    await waitFor(() => expect(core.requests('DELETE', '/api/data/whatsapp_log')).toHaveLength(12));
    await waitFor(() => expect(screen.getByRole('status')).toHaveTextContent(''));
    release();
    expect(await screen.findByText('No WhatsApp messages yet')).toBeVisible();
    expect(core.requests('GET', '/api/figures/messages').length - before).toBeLessThanOrEqual(2);
  });

  it('removes nothing when the log\'s ids cannot be read, and says so', async () => {
    answerConfirm(true);
    const { core, user } = await renderAsRole('owner', <WhatsAppLogPage />, { whatsapp_log: [sent, failed] });
    core.refuse('GET', 500, 'Could not read or save data on this device.', '/api/figures/message-ids');
    await user.click(await screen.findByRole('button', { name: 'Clear all' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not read the WhatsApp log. Check the connection and try again — nothing was removed.');
    expect(core.requests('DELETE', '/api/data/whatsapp_log')).toHaveLength(0);
    expect(rows()).toHaveLength(2);
    expect(screen.getByRole('status')).toHaveTextContent('');
    expect(screen.getByRole('button', { name: 'Clear all' })).toBeEnabled();
  });

  it('clears four at a time with progress, and says how many the core would not remove', async () => {
    answerConfirm(true);
    const log = Array.from({ length: 12 }, (_, i) => entry(`wa-${100 + i}`, { customerName: `Client ${i}` }));
    const kept = new Set(['wa-103', 'wa-107', 'wa-111']);
    const { core, user } = await renderAsRole('owner', <WhatsAppLogPage />, { whatsapp_log: log });
    let inFlight = 0;
    let most = 0;
    const waiting: (() => void)[] = [];
    core.override((request) => {
      if (request.method !== 'DELETE') return undefined;
      inFlight += 1;
      most = Math.max(most, inFlight);
      const id = new URL(request.path, 'http://core.test').searchParams.get('id') ?? '';
      return new Promise((resolve) =>
        waiting.push(() => {
          inFlight -= 1;
          resolve(kept.has(id) ? { status: 500, body: { error: 'Could not read or save data on this device.' } } : passedOn(core, request));
        }),
      );
    });
    await user.click(await screen.findByRole('button', { name: 'Clear all' }));
    await waitFor(() => expect(waiting).toHaveLength(4));
    expect(screen.getByRole('status')).toHaveTextContent('Removing 0 of 12…');
    expect(screen.getByRole('button', { name: 'Clear all' })).toBeDisabled();
    const releaseWave = () =>
      act(async () => {
        for (const release of waiting.splice(0)) release();
        await new Promise((resolve) => setTimeout(resolve, 10));
      });
    await releaseWave();
    expect(screen.getByRole('status')).toHaveTextContent('Removing 4 of 12…');
    while (waiting.length > 0) await releaseWave();
    expect(await screen.findByRole('alert')).toHaveTextContent('3 messages could not be removed. Could not read or save data on this device.');
    expect(most).toBe(4);
    expect(core.requests('DELETE', '/api/data/whatsapp_log')).toHaveLength(12);
    expect(rows().map((row) => within(row).getAllByRole('cell')[0]?.textContent).sort()).toEqual(['Client 11', 'Client 3', 'Client 7']);
    expect(screen.getByRole('button', { name: 'Clear all' })).toBeEnabled();
  });
});
