// The owner deletes a bill through the local API, puts it back from the activity log of the
// Settings page, and the bill is stored again under its old id and number. Runs against a
// velmora-server of its own on a fresh data folder, so it depends on no other test's accounts.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { apiClient, keepSession, launchBrowser, setUpSalon, startServer } from './support.mjs';

test('a bill deleted through the API comes back from the activity log', async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-activity-'));
  const server = await startServer(path.join(work, 'data'));
  const context = await launchBrowser(path.join(work, 'profile'), {
    viewport: { width: 1280, height: 800 },
  });
  try {
    const api = apiClient(server.url);
    const session = await setUpSalon(api);
    const { row: created } = await api.send('POST', '/api/data/bills', {
      id: 'bill-1767225600000',
      billNumber: 'preview',
      customerName: 'Meera',
      totalAmount: 1500,
      amountPaid: 1500,
      paymentStatus: 'paid',
      whatsappSent: false,
    });
    assert.notEqual(created.billNumber, 'preview');
    await api.send('DELETE', `/api/data/bills?id=${created.id}`);
    assert.deepEqual((await api.send('GET', '/api/data/bills')).rows, []);

    // The page keeps the setup's session where it would have kept it itself.
    const page = context.pages()[0] ?? (await context.newPage());
    await keepSession(page, session);
    await page.goto(server.url);

    await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('navigation', { name: 'Settings sections' }).getByRole('button', { name: 'Activity log' }).click();
    const entry = page.getByRole('listitem').filter({ hasText: `Deleted Bill ${created.billNumber} · Meera · ₹1,500` });
    await entry.getByRole('button', { name: 'Restore' }).click();

    await page
      .getByRole('status')
      .filter({ hasText: `Bill ${created.billNumber} · Meera · ₹1,500 restored.` })
      .waitFor();
    await entry.filter({ hasText: ' · restored ' }).waitFor();
    assert.equal(await entry.getByRole('button').count(), 0);

    const { rows } = await api.send('GET', '/api/data/bills');
    assert.equal(rows.length, 1);
    assert.equal(rows[0].id, created.id);
    assert.equal(rows[0].billNumber, created.billNumber);
    assert.equal(rows[0].customerName, 'Meera');
  } finally {
    await context.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});
