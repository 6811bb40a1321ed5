// A data folder whose record file cannot be used: the server still serves the page, the page says
// what is wrong and offers the way out, and the old file is kept. Runs velmora-servers of its own.
import assert from 'node:assert/strict';
import { mkdtemp, open, readdir, rm, truncate } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { apiClient, launchBrowser, setUpSalon, shoot, startServer, watchProblems } from './support.mjs';

async function usedSalon(dataDir) {
  const server = await startServer(dataDir);
  const api = apiClient(server.url);
  await setUpSalon(api);
  await api.send('POST', '/api/data/customers', { id: 'cust-1', name: 'Meera Pillai', phone: '98450 12341' });
  await server.stop();
}

async function openPage(work, url, problems) {
  const context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  const page = context.pages()[0] ?? (await context.newPage());
  // Every read of start-up and the entry screen is answered 503 while the file cannot be used;
  // start-up logs the failed legacy import and goes on.
  watchProblems(page, (problem) => problems.push(problem), (text) => /status of 503|\[bootstrap\] legacy import failed/.test(text));
  await page.goto(url);
  return { context, page };
}

test('a damaged data file is named on the entry screen, and set aside before a restore', async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-faults-'));
  const dataDir = path.join(work, 'data');
  await usedSalon(dataDir);
  const file = await open(path.join(dataDir, 'velmora.db'), 'r+');
  await file.write(Buffer.alloc(100, 1), 0, 100, 0);
  await file.close();

  const server = await startServer(dataDir);
  const problems = [];
  const { context, page } = await openPage(work, server.url, problems);
  try {
    await page.getByRole('heading', { level: 1, name: 'The data file is damaged' }).waitFor();
    assert.match(await page.getByRole('alert').textContent(), /^Velmora's data file \(velmora\.db\) is damaged: .*Restore your latest backup/);
    assert.equal(await page.getByText('Staff / Admin Login').count(), 0);
    await shoot(page, 'store-damaged');

    await page.getByRole('button', { name: 'Restore a backup' }).click();
    await page.getByRole('region', { name: 'Restore a backup' }).waitFor();
    await shoot(page, 'store-damaged-restore');
    const names = await readdir(dataDir);
    assert.ok(names.some((name) => name.startsWith('velmora.db.damaged-')), names.join(', '));
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});

test('an empty data file beside a used folder is not taken for a new salon without a word', async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-faults-'));
  const dataDir = path.join(work, 'data');
  await usedSalon(dataDir);
  await truncate(path.join(dataDir, 'velmora.db'), 0);

  const server = await startServer(dataDir);
  const problems = [];
  const { context, page } = await openPage(work, server.url, problems);
  try {
    await page.getByRole('heading', { level: 1, name: 'The data file is empty' }).waitFor();
    assert.match(await page.getByRole('alert').textContent(), /is empty.*Restore your latest backup, or start afresh as a new salon\.$/);
    page.once('dialog', (dialog) => void dialog.accept());
    await page.getByRole('button', { name: 'Start afresh as a new salon' }).click();
    await page.getByRole('heading', { level: 1, name: 'Set up your salon' }).waitFor();
    const names = await readdir(dataDir);
    assert.ok(names.some((name) => name.startsWith('velmora.db.empty-')), names.join(', '));
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});
