// A customer leaves feedback in the customer mode without signing in; the owner then reads it
// on the Customer Feedback page and sees the gallery. A velmora-server of this test's own on a
// fresh data folder.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, startServer } from './support.mjs';

const artifacts = process.env.VELMORA_E2E_ARTIFACTS ?? path.resolve('../build/e2e-artifacts');
// A 2 x 2 red PNG.
const PHOTO =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==';

let work;
let server;
let context;
let page;
let session;
let problems = [];

async function send(method, route, body, token) {
  const headers = { 'X-Velmora-Api': '1', Accept: 'application/json', 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `Bearer ${token}`;
  const response = await fetch(new URL(route, server.url), { method, headers, body: body && JSON.stringify(body) });
  return { status: response.status, data: await response.json() };
}

async function shoot(name) {
  for (const [width, height] of [
    [1280, 800],
    [390, 844],
  ]) {
    await page.setViewportSize({ width, height });
    await page.screenshot({ path: path.join(artifacts, `portal-${name}-${width}x${height}.png`), fullPage: true, animations: 'disabled' });
  }
  await page.setViewportSize({ width: 1280, height: 800 });
}

before(async () => {
  await mkdir(artifacts, { recursive: true });
  work = await mkdtemp(path.join(tmpdir(), 'velmora-portal-'));
  server = await startServer(path.join(work, 'data'));
  const setup = await send('POST', '/api/auth/setup', {
    salonName: 'Lunessa',
    ownerName: 'Asha Rao',
    phone: '',
    userId: 'asha',
    password: 'Lunessa-2026',
  });
  assert.equal(setup.status, 200, JSON.stringify(setup.data));
  session = setup.data.session;
  const token = session.token;
  for (const [i, [name, status]] of [
    ['Asha Rao', 'available'],
    ['Ravi Kumar', 'busy'],
    ['Meena Pillai', 'leave'],
  ].entries()) {
    await send('POST', '/api/data/staff', { id: `st-${i + 1}`, name, role: 'Stylist', status }, token);
  }
  await send('POST', '/api/data/gallery_images', { id: 'img-1', url: PHOTO, caption: 'Bridal look' }, token);
  await send('POST', '/api/data/gallery_images', { id: 'img-2', url: PHOTO }, token);
  context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  page = context.pages()[0] ?? (await context.newPage());
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('dialog', (dialog) => void dialog.accept());
  await page.goto(server.url);
});

after(async () => {
  await context?.close();
  await server?.stop();
  if (work) await rm(work, { recursive: true, force: true });
});

test('a customer leaves feedback without signing in', async () => {
  problems = [];
  await page.getByRole('button', { name: /Continue as Customer/ }).click();
  await page.getByRole('heading', { level: 1, name: 'Dashboard' }).waitFor();
  await page.getByText('Meena Pillai is currently').waitFor();
  await shoot('home');

  const nav = page.getByRole('navigation', { name: 'Portal pages' });
  await nav.getByRole('button', { name: 'Gallery' }).click();
  await page.getByAltText('Bridal look').waitFor();
  await shoot('gallery');

  await nav.getByRole('button', { name: 'Customer Feedback' }).click();
  await page.getByText('No feedback yet. Be the first to share!').waitFor();
  await page.getByLabel('Your name').fill('  Priya Sharma ');
  await page.getByRole('button', { name: 'Rate 4 stars' }).click();
  await page.getByLabel('Comment').fill('Lovely haircut, friendly staff.');
  await page.getByRole('button', { name: 'Submit feedback' }).click();
  await page.getByText('Thanks for sharing your feedback!').waitFor();
  await page.getByText('Lovely haircut, friendly staff.').waitFor();
  await shoot('feedback');

  // Read back without a session: only the public fields.
  const open = await send('GET', '/api/data/feedback');
  assert.equal(open.status, 200);
  assert.equal(open.data.rows.length, 1);
  assert.deepEqual(Object.keys(open.data.rows[0]).sort(), ['comment', 'createdAt', 'customerName', 'id', 'rating']);
  assert.equal(open.data.rows[0].customerName, 'Priya Sharma');
  assert.deepEqual(problems, []);
});

test('the owner reads it on the Customer Feedback page', async () => {
  problems = [];
  await page.evaluate((value) => sessionStorage.setItem('velmora-session', value), JSON.stringify(session));
  await page.reload();
  const nav = page.getByRole('navigation', { name: 'Admin pages' });
  await nav.getByRole('button', { name: 'Customer Feedback' }).click();
  await page.getByText('Lovely haircut, friendly staff.').waitFor();
  await page.getByRole('button', { name: "Delete Priya Sharma's feedback" }).waitFor();
  await shoot('admin-feedback');
  await nav.getByRole('button', { name: 'Gallery' }).click();
  await page.getByText('2 photos').waitFor();
  await shoot('admin-gallery');
  assert.deepEqual(problems, []);
});
