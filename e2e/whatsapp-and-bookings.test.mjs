// The owner's WhatsApp log with a salon's worth of entries: retry a failed message, delete one,
// clear the log. Runs against a velmora-server of its own on a fresh data folder.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { launchBrowser, startServer } from './support.mjs';

const artifacts = process.env.VELMORA_E2E_ARTIFACTS ?? path.resolve('../build/e2e-artifacts');

function apiClient(url) {
  let token = null;
  return {
    async send(method, route, body) {
      const headers = { 'X-Velmora-Api': '1', Accept: 'application/json' };
      if (token) headers.Authorization = `Bearer ${token}`;
      if (body !== undefined) headers['Content-Type'] = 'application/json';
      const response = await fetch(new URL(route, url), { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
      const data = await response.json();
      assert.equal(response.status, 200, `${method} ${route}: ${JSON.stringify(data)}`);
      if (data.session) token = data.session.token;
      return data;
    },
  };
}

async function salon(work) {
  const server = await startServer(path.join(work, 'data'));
  const api = apiClient(server.url);
  const { session } = await api.send('POST', '/api/auth/setup', {
    salonName: 'Lunessa',
    ownerName: 'Asha Rao',
    phone: '',
    userId: 'asha',
    password: 'Lunessa-2026',
  });
  return { server, api, session };
}

async function signedInPage(context, url, session) {
  const page = context.pages()[0] ?? (await context.newPage());
  await page.addInitScript(
    ([key, value, remembered]) => (remembered ? localStorage : sessionStorage).setItem(key, value),
    ['velmora-session', JSON.stringify(session), session.remembered],
  );
  await page.goto(url);
  return page;
}

// Chats open in a new window; it is answered here instead of reaching WhatsApp.
async function catchChats(context) {
  const links = [];
  await context.route('https://wa.me/**', (route) => {
    links.push(route.request().url());
    return route.fulfill({ status: 200, contentType: 'text/html', body: '<p>chat</p>' });
  });
  return links;
}

const NAMES = ['Priya Sharma', 'Meera Iyer', "Anita D'Souza", 'ராதா கிருஷ்ணன்', 'Kavya Reddy', 'Fatima Shaikh'];
const TYPES = ['appointment-confirmation', 'bill', 'offer', 'promotional', 'appointment-cancellation'];

test('the owner retries, deletes and clears WhatsApp messages', async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-whatsapp-'));
  const { server, api, session } = await salon(work);
  const context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  try {
    const start = Date.UTC(2026, 2, 5, 4, 30);
    for (let i = 0; i < 60; i += 1) {
      const failed = i === 59;
      await api.send('POST', '/api/data/whatsapp_log', {
        id: `wa-${start + i * 600_000}`,
        customerName: NAMES[i % NAMES.length],
        mobile: failed ? 'no number' : `98765 4${String(3210 + i).padStart(4, '0')}`,
        type: TYPES[i % TYPES.length],
        message: `Hi ${NAMES[i % NAMES.length]}, your bill of ₹1,200 & more\nThanks`,
        date: new Date(start + i * 600_000).toISOString(),
        status: failed ? 'failed' : 'sent',
        statusDetail: failed ? 'Enter a valid mobile number first.' : 'Opened WhatsApp with the message ready — tap Send in the chat.',
      });
    }
    const links = await catchChats(context);
    const page = await signedInPage(context, server.url, session);
    await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'WhatsApp' }).click();
    const table = page.getByRole('table', { name: 'WhatsApp messages' });
    await table.waitFor();
    const rows = table.locator('tbody tr');
    assert.equal(await rows.count(), 60);
    await page.screenshot({ path: path.join(artifacts, 'whatsapp-log-1280.png') });

    // The newest entry failed for want of a number; its retry fails again and heads the log.
    const newest = rows.first();
    assert.match(await newest.innerText(), /Fatima Shaikh[\s\S]*no number[\s\S]*Failed/);
    await newest.getByRole('button', { name: 'Retry' }).click();
    await page.waitForFunction(() => document.querySelectorAll('tbody tr').length === 61);
    assert.match(await rows.nth(0).innerText(), /Fatima Shaikh[\s\S]*Failed/);
    assert.match(await rows.nth(1).innerText(), /Fatima Shaikh[\s\S]*Failed/);
    assert.equal(links.length, 0, 'a number without digits opens no chat');

    // Give the failed entry a number by fixing the stored row, then retry: the chat opens.
    await api.send('PUT', '/api/data/whatsapp_log', {
      ...(await api.send('GET', '/api/data/whatsapp_log')).rows.find((row) => row.id === `wa-${start + 59 * 600_000}`),
      mobile: '98765 43210',
    });
    await page.reload();
    await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'WhatsApp' }).click();
    await table.waitFor();
    const fixed = rows.filter({ hasText: '98765 43210' });
    await fixed.getByRole('button', { name: 'Retry' }).click();
    await page.waitForFunction(() => document.querySelectorAll('tbody tr').length === 62);
    assert.match(await rows.first().innerText(), /Fatima Shaikh[\s\S]*98765 43210[\s\S]*Sent/);
    for (let i = 0; i < 50 && links.length === 0; i += 1) await page.waitForTimeout(100);
    assert.equal(links.length, 1);
    assert.equal(
      new URL(links[0]).searchParams.get('text'),
      'Hi Fatima Shaikh, your bill of ₹1,200 & more\nThanks',
    );
    assert.match(links[0], /^https:\/\/wa\.me\/919876543210\?text=/);

    // A "no" keeps the entry; a "yes" removes it from the store too.
    const victim = `Delete message to ${NAMES[3]}`;
    const before = await page.getByRole('button', { name: victim }).count();
    page.once('dialog', (dialog) => {
      assert.equal(dialog.message(), 'Remove this message from the log?');
      void dialog.dismiss();
    });
    await page.getByRole('button', { name: victim }).first().click();
    assert.equal(await page.getByRole('button', { name: victim }).count(), before);
    page.once('dialog', (dialog) => void dialog.accept());
    await page.getByRole('button', { name: victim }).first().click();
    await page.waitForFunction(([name, count]) => document.querySelectorAll(`[aria-label="${name}"]`).length === count - 1, [victim, before]);
    await page.waitForTimeout(300);
    assert.equal((await api.send('GET', '/api/data/whatsapp_log')).rows.length, 61);

    await page.setViewportSize({ width: 390, height: 844 });
    await page.screenshot({ path: path.join(artifacts, 'whatsapp-log-390.png') });
    await page.setViewportSize({ width: 1280, height: 800 });

    page.once('dialog', (dialog) => {
      assert.equal(dialog.message(), 'Clear the entire WhatsApp log? This cannot be undone.');
      void dialog.accept();
    });
    await page.getByRole('button', { name: 'Clear all' }).click();
    await page.getByText('No WhatsApp messages yet').waitFor();
    for (let i = 0; i < 50; i += 1) {
      if ((await api.send('GET', '/api/data/whatsapp_log')).rows.length === 0) break;
      await page.waitForTimeout(100);
    }
    assert.deepEqual((await api.send('GET', '/api/data/whatsapp_log')).rows, []);
    await page.screenshot({ path: path.join(artifacts, 'whatsapp-log-empty-1280.png') });
  } finally {
    await context.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});
