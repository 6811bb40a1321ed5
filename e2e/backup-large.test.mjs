// A salon of more than 200 MiB (a gallery of large photos and 20,000 customers) comes back from
// its backup file on the first-run screen of a new device: the file is sent as it is, opened and
// restored by the core without holding it in memory. The store and its file are made directly by
// the core's memory probe (bench/backup_memory --make), which is far faster than the page.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { launchBrowser, shoot, startServer } from './support.mjs';

const maker = path.resolve(path.dirname(process.env.VELMORA_SERVER ?? '../build/default/server/velmora-server'), '../bench/backup_memory');
const PASSWORD = 'bench-password';
const SLOW = { timeout: 300_000 };

test('a backup file of more than 200 MiB restores on the first-run screen', { skip: !existsSync(maker) && `${maker} is not built` }, async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-large-backup-'));
  const file = path.join(work, 'large.vlbackup');
  await mkdir(path.join(work, 'made'));
  await promisify(execFile)(maker, ['--make', path.join(work, 'made'), '210', file]);
  assert.ok((await stat(file)).size > 200 * 1024 * 1024);

  const dataDir = path.join(work, 'data');
  const server = await startServer(dataDir);
  const context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(server.url);
    await page.getByRole('button', { name: 'Moving from another device? Restore a backup' }).click();
    const panel = page.getByRole('region', { name: 'Restore a backup' });
    await panel.getByLabel('Choose backup file').setInputFiles(file);
    await panel.getByLabel('Backup password').fill(PASSWORD);
    await panel.getByRole('button', { name: 'Open' }).click();
    await panel.getByText(/ records · 20000 customers · 0 bills · 0 appointments$/).waitFor(SLOW);
    await shoot(page, 'large-backup-opened', { fullPage: true });

    page.once('dialog', (dialog) => void dialog.accept());
    const reloaded = page.waitForEvent('load', SLOW);
    await panel.getByRole('button', { name: 'Restore this backup' }).click();
    await reloaded;
    // An account exists now: the first-run screen is gone.
    await page.getByRole('button', { name: /Staff \/ Admin Login/ }).waitFor(SLOW);
    assert.ok((await stat(path.join(dataDir, 'velmora.db'))).size > 200 * 1024 * 1024);
  } finally {
    await context.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});
