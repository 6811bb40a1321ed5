// A customer browses the catalogue and leaves feedback in the customer mode without signing in;
// the owner then reads it on the Customer Feedback page and sees the gallery. A velmora-server of this test's own on a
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

/** The local calendar day `shift` days from today, as the page's date keys. */
function dayKey(shift) {
  const day = new Date();
  day.setDate(day.getDate() + shift);
  const pad = (n) => String(n).padStart(2, '0');
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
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
  for (const [i, [name, role, status]] of [
    ['Asha Rao', 'Senior Stylist', 'available'],
    ['Ravi Kumar', 'Stylist', 'busy'],
    ['Meena Pillai', 'Colour Specialist', 'leave'],
    ['Farah Khan', 'Nail Artist', 'inactive'],
  ].entries()) {
    await send('POST', '/api/data/staff', { id: `st-${i + 1}`, name, role, status }, token);
  }
  for (const [i, [name, category, durationMinutes, price, offerPrice, extra]] of [
    ['Haircut & Style', 'Hair', 45, 800, null, { description: 'Wash, cut and blow-dry' }],
    ['Global Colour', 'Hair', 120, 4500, 3999, { description: 'Ammonia-free colour, root to tip' }],
    ['Keratin Treatment', 'Hair', 180, 6500, 0, {}],
    ['Gel Manicure', 'Nails', 60, 1200, 999, { description: '' }],
    ['Bridal Makeup', 'Makeup', 150, 25000, null, { description: 'Trial included' }],
    ['Perm', 'Hair', 150, 3000, null, { enabled: false }],
  ].entries()) {
    const service = { id: `sv-${i + 1}`, name, category, durationMinutes, price, offerPrice, enabled: true, ...extra };
    assert.equal((await send('POST', '/api/data/services', service, token)).status, 200);
  }
  const today = dayKey(0);
  for (const [i, [title, description, discount, extra]] of [
    ['Weekend Special', 'Haircut and beard combo', '20% off', { startDate: today }],
    ['Festive Glow', 'Facial with every colour service', 'Flat ₹500 off', { endDate: dayKey(7), usageLimit: 50, timesUsed: 12 }],
    ['Monsoon Sale', 'Ended last week', '15% off', { endDate: dayKey(-7) }],
    ['New Year', 'Starts next month', '25% off', { startDate: dayKey(20) }],
    ['Switched Off', 'Not running', '10% off', { active: false }],
    ['First 10 Brides', 'Used up', '30% off', { usageLimit: 10, timesUsed: 10 }],
  ].entries()) {
    const offer = { id: `off-${i + 1}`, title, description, discount, couponCode: `CODE${i}`, active: true, timesUsed: 0, ...extra };
    assert.equal((await send('POST', '/api/data/offers', offer, token)).status, 200);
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
  await page.getByText('Meena Pillai, Farah Khan are currently').waitFor();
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

test('a customer browses the services, the staff and the running offers', async () => {
  problems = [];
  const nav = page.getByRole('navigation', { name: 'Portal pages' });
  const titles = (list) => page.getByRole('list', { name: list }).getByRole('heading').allTextContents();

  await nav.getByRole('button', { name: 'Services' }).click();
  await page.getByRole('heading', { level: 1, name: 'Services' }).waitFor();
  assert.deepEqual(await titles('Services'), ['Haircut & Style', 'Global Colour', 'Keratin Treatment', 'Gel Manicure', 'Bridal Makeup']);
  const colour = page.getByRole('listitem').filter({ hasText: 'Global Colour' });
  assert.equal(await colour.locator('s').textContent(), '₹4,500');
  assert.match(await colour.textContent(), /120 min · ₹4,500 ₹3,999$/);
  assert.match(await page.getByRole('listitem').filter({ hasText: 'Bridal Makeup' }).textContent(), /150 min · ₹25,000$/);
  await shoot('services');

  await nav.getByRole('button', { name: 'Staff / Stylists' }).click();
  await page.getByRole('heading', { level: 1, name: 'Staff / Stylists' }).waitFor();
  assert.deepEqual(await titles('Staff'), ['Asha Rao', 'Ravi Kumar', 'Meena Pillai', 'Farah Khan']);
  await page.getByRole('listitem').filter({ hasText: 'Farah Khan' }).getByText('Unavailable').waitFor();
  await page.getByRole('listitem').filter({ hasText: 'Meena Pillai' }).getByText('On Leave').waitFor();
  await shoot('staff');

  await nav.getByRole('button', { name: 'Offers & Membership' }).click();
  await page.getByRole('heading', { level: 1, name: 'Offers & Membership' }).waitFor();
  assert.deepEqual(await titles('Offers'), ['Weekend Special', 'Festive Glow']);
  await page.getByText('Flat ₹500 off').waitFor();
  assert.equal(await page.getByText(/CODE\d/).count(), 0);
  await shoot('offers');

  // On a phone the navigation is a drawer: it opens over the page and closes on choosing.
  await page.setViewportSize({ width: 390, height: 844 });
  await page.getByRole('button', { name: 'Open navigation' }).click();
  await nav.getByRole('button', { name: 'Services' }).waitFor({ state: 'visible' });
  await page.screenshot({ path: path.join(artifacts, 'portal-drawer-390x844.png'), animations: 'disabled' });
  await nav.getByRole('button', { name: 'Services' }).click();
  await page.getByRole('heading', { level: 1, name: 'Services' }).waitFor();
  await nav.waitFor({ state: 'hidden' });
  await page.setViewportSize({ width: 1280, height: 800 });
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
