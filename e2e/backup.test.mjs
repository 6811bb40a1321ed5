// The owner sets a backup password and saves a backup file from the Settings page; the data
// folder is wiped; on the first-run screen the file is restored with its password (a wrong one
// first) and the salon's data is back. Runs against velmora-servers of its own.
import assert from 'node:assert/strict';
import { mkdtemp, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { apiClient, keepSession, launchBrowser, setUpSalon, shoot, startServer, watchProblems } from './support.mjs';

const PASSWORD = 'plait-4729';

async function makeSalon(url) {
  const api = apiClient(url);
  const session = await setUpSalon(api);
  for (const [id, name] of [
    ['cust-1', 'Meera Pillai'],
    ['cust-2', 'Kavya Menon'],
  ]) {
    await api.send('POST', '/api/data/customers', { id, name, phone: '98450 1234' + id.at(-1) });
  }
  await api.send('POST', '/api/data/bills', { id: 'bill-1', customerName: 'Meera Pillai', totalAmount: 1500, amountPaid: 1500 });
  return session;
}

test('a backup file saved from the Backup tab restores the salon on a wiped device', async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-backup-'));
  const dataDir = path.join(work, 'data');
  const backupPath = path.join(work, 'lunessa.vlbackup');
  let server = await startServer(dataDir);
  let context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  try {
    const session = await makeSalon(server.url);
    const page = context.pages()[0] ?? (await context.newPage());
    const problems = [];
    watchProblems(page, (problem) => problems.push(problem));
    await keepSession(page, session);
    await page.goto(server.url);
    await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('navigation', { name: 'Settings sections' }).getByRole('button', { name: 'Backup & restore' }).click();
    await page.getByText('No backup yet — your data exists only on this device.').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Save backup file' }).isDisabled(), true);

    await page.getByLabel('New backup password').fill(PASSWORD);
    await page.getByRole('button', { name: 'Save password' }).click();
    await page.getByText('Backup password saved.').waitFor();

    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Save backup file' }).click();
    await (await download).saveAs(backupPath);
    await page.getByText('Backup saved to a file.').waitFor();
    await page.getByText('Last backup today to a file.').waitFor();
    assert.ok((await stat(backupPath)).size > 49);
    await page.getByRole('button', { name: 'Restore…' }).click();
    await shoot(page, 'backup-tab', { fullPage: true });

    // A new computer: nothing of the salon is left.
    await context.close();
    await server.stop();
    await rm(dataDir, { recursive: true, force: true });
    server = await startServer(dataDir);
    context = await launchBrowser(path.join(work, 'profile-2'), { viewport: { width: 1280, height: 800 } });
    const fresh = context.pages()[0] ?? (await context.newPage());
    // The signed-out reads of the entry screen and the wrong password are refusals the browser reports as failed requests.
    watchProblems(fresh, (problem) => problems.push(problem), (text) => /status of 40[01]/.test(text));
    await fresh.goto(server.url);
    await fresh.getByRole('button', { name: 'Moving from another device? Restore a backup' }).click();
    const panel = fresh.getByRole('region', { name: 'Restore a backup' });
    await panel.getByLabel('Choose backup file').setInputFiles(backupPath);
    await panel.getByText('Selected: lunessa.vlbackup').waitFor();

    await panel.getByLabel('Backup password').fill('plait-0000');
    await panel.getByRole('button', { name: 'Open' }).click();
    assert.equal(await panel.getByRole('alert').textContent(), 'Wrong backup password, or the file is damaged.');

    await panel.getByLabel('Backup password').fill(PASSWORD);
    await panel.getByRole('button', { name: 'Open' }).click();
    await panel.getByText(/^Lunessa — backup of /).waitFor();
    // Two customers, one bill, the owner's account and the settings singleton.
    await panel.getByText(/^\d+ records · 2 customers · 1 bills · 0 appointments$/).waitFor();
    await shoot(fresh, 'first-run-restore', { fullPage: true });

    fresh.once('dialog', (dialog) => {
      assert.equal(dialog.message(), 'This replaces ALL data on this device with the backup. Continue?');
      void dialog.accept();
    });
    const reloaded = fresh.waitForEvent('load');
    await panel.getByRole('button', { name: 'Restore this backup' }).click();
    await reloaded;
    // The restored accounts exist, so the first-run screen is gone and the owner signs in.
    await fresh.getByRole('button', { name: /Staff \/ Admin Login/ }).click();
    await fresh.getByLabel('User ID').fill('asha');
    await fresh.getByLabel('Password', { exact: true }).fill('Lunessa-2026');
    await fresh.getByRole('button', { name: 'Sign In' }).click();
    await fresh.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'Customers' }).click();
    await fresh.getByText('Kavya Menon').first().waitFor();
    await fresh.getByText('Meera Pillai').first().waitFor();
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});
