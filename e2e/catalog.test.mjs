// The owner runs the Services, Staff and Offers pages over a salon's worth of records:
// adds, edits, toggles and removes services; marks attendance and reads the payout and top
// performer; adds an offer and sends it on WhatsApp. A velmora-server of this test's own on
// a fresh data folder; WhatsApp chats are answered locally, never from the network.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { artifacts, keepSession, launchBrowser, setUpSalon, shoot, startServer } from './support.mjs';


const pad = (n) => String(n).padStart(2, '0');
const dateKey = (date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
const today = dateKey(new Date());
const daysAgo = (n) => dateKey(new Date(Date.now() - n * 86_400_000));

const CATEGORIES = ['Hair', 'Skin', 'Nails', 'Spa', 'Bridal', 'Makeup'];
const STYLISTS = ['Asha Rao', 'Ravi Kumar', 'Meena Pillai', 'Kavya Iyer', 'Sunil Das', 'Farah Khan', 'Deepa Nair', 'Imran Sheikh'];

let work;
let server;
let context;
let page;
let api;
let problems = [];

function apiClient(url) {
  let token = null;
  return {
    get session() {
      return token;
    },
    async send(method, route, body) {
      const headers = { 'X-Velmora-Api': '1', Accept: 'application/json' };
      if (token) headers.Authorization = `Bearer ${token.token}`;
      if (body !== undefined) headers['Content-Type'] = 'application/json';
      const response = await fetch(new URL(route, url), { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
      const data = await response.json();
      assert.equal(response.status, 200, `${method} ${route}: ${JSON.stringify(data)}`);
      if (data.session) token = data.session;
      return data;
    },
  };
}

async function seed() {
  let stamp = 1_700_000_000_000;
  for (let i = 0; i < 48; i += 1) {
    await api.send('POST', '/api/data/services', {
      id: `svc-${stamp++}`,
      name: `${CATEGORIES[i % CATEGORIES.length]} service ${i + 1}`,
      category: CATEGORIES[i % CATEGORIES.length],
      description: i % 3 === 0 ? 'Includes consultation and finishing' : undefined,
      durationMinutes: 30 + (i % 5) * 15,
      price: 400 + i * 250,
      offerPrice: i % 4 === 0 ? 300 + i * 200 : null,
      enabled: i % 7 !== 0,
    });
  }
  for (const [i, name] of STYLISTS.entries()) {
    await api.send('POST', '/api/data/staff', {
      id: `st-${stamp++}`,
      name,
      role: i % 2 ? 'Nail Artist' : 'Senior Hair Stylist',
      status: 'available',
      mobile: `98765 4${pad(i)}10`,
      salary: i === 3 ? undefined : 18000 + i * 2500,
    });
  }
  for (let i = 0; i < 240; i += 1) {
    await api.send('POST', '/api/data/appointments', {
      id: `ap-${stamp++}`,
      clientName: `Client ${i % 60}`,
      mobile: `9${String(100000000 + (i % 60) * 7919).slice(0, 9)}`,
      date: daysAgo(i % 90),
      time: '10:00 AM',
      stylist: STYLISTS[i % STYLISTS.length],
      services: ['Hair service 1'],
      price: 500 + (i % 9) * 150,
      status: i % 11 === 0 ? 'cancelled' : 'completed',
    });
  }
  for (let i = 0; i < 120; i += 1) {
    await api.send('POST', '/api/data/bills', {
      id: `bill-${stamp++}`,
      billNumber: 'preview',
      customerName: `Client ${i % 60}`,
      date: `${daysAgo(i % 45)}T10:00:00.000Z`,
      staffName: STYLISTS[(i * 3) % STYLISTS.length],
      totalAmount: 800 + (i % 13) * 220,
      amountPaid: 800 + (i % 13) * 220,
      paymentStatus: 'paid',
      whatsappSent: false,
    });
  }
}

async function open(entry, title) {
  await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: entry }).click();
  await page.getByRole('heading', { level: 1, name: title, exact: true }).waitFor();
}

before(async () => {
  await mkdir(artifacts, { recursive: true });
  work = await mkdtemp(path.join(tmpdir(), 'velmora-catalog-'));
  server = await startServer(path.join(work, 'data'));
  api = apiClient(server.url);
  await setUpSalon(api);
  await seed();
  context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  // Each hand-over opens a chat window; it is answered here, not by the network.
  await context.route('https://wa.me/**', (route) => route.fulfill({ status: 200, contentType: 'text/html', body: '<title>chat</title>' }));
  page = context.pages()[0] ?? (await context.newPage());
  context.on('page', (chat) => {
    if (chat !== page) setTimeout(() => void chat.close().catch(() => undefined), 1_000);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('dialog', (dialog) => void dialog.accept());
  const session = api.session;
  await keepSession(page, session);
  await page.goto(server.url);
});

after(async () => {
  await context?.close();
  await server?.stop();
  if (work) await rm(work, { recursive: true, force: true });
});

test('services: add, filter, toggle, edit and remove', async () => {
  problems = [];
  await open('Services', 'Services');
  await page.getByRole('button', { name: 'All 48' }).waitFor();
  await page.getByLabel('Name', { exact: true }).fill('Keratin Treatment');
  await page.getByLabel('Category').fill('Hair');
  await page.getByLabel('Duration (min)').fill('120');
  await page.getByLabel('Price (₹)', { exact: true }).fill('125000');
  await page.getByLabel('Offer price (₹)').fill('99999');
  await page.getByLabel('Description').fill('Smoothing keratin treatment');
  await page.getByRole('button', { name: 'Add service' }).click();
  await page.getByRole('status').filter({ hasText: 'Added Keratin Treatment.' }).waitFor();

  await page.getByRole('button', { name: 'Hair 9' }).click();
  const card = page.getByRole('article', { name: 'Keratin Treatment' });
  await card.getByText('₹99,999').waitFor();
  await card.getByText('₹1,25,000').waitFor();
  await shoot(page, 'catalog-services', { fullPage: true });

  await card.getByRole('button', { name: 'Enabled' }).click();
  await card.getByRole('button', { name: 'Disabled' }).waitFor();
  await card.getByRole('button', { name: 'Edit Keratin Treatment' }).click();
  await page.getByLabel('Description').fill('');
  await page.getByRole('button', { name: 'Save changes' }).click();
  await page.getByText('Add a service').waitFor();

  const { rows } = await api.send('GET', '/api/data/services');
  const stored = rows.find((row) => row.name === 'Keratin Treatment');
  assert.equal(stored.enabled, false);
  assert.equal('description' in stored, false);
  assert.equal(stored.offerPrice, 99999);

  await card.getByRole('button', { name: 'Delete Keratin Treatment' }).click();
  await card.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'All 48' }).waitFor();
  assert.deepEqual(problems, []);
});

test('staff: attendance, a new member, payout and top performer', async () => {
  problems = [];
  await open('Staff / Stylists', 'Staff / Stylists');
  const row = page.getByRole('group', { name: 'Attendance of Ravi Kumar' });
  await row.getByRole('button', { name: 'Half Day' }).click();
  await page.getByLabel('Status of Ravi Kumar').filter({ hasText: 'Busy' }).waitFor();
  assert.equal(await page.getByLabel('Status of Ravi Kumar').inputValue(), 'busy');
  await page.getByRole('group', { name: 'Attendance of Asha Rao' }).getByRole('button', { name: 'Present' }).click();
  await page.getByText('1 present · 0 on leave').waitFor();

  await page.getByLabel('Full name').fill('Nisha Verma');
  await page.getByLabel('Role').fill('Makeup Artist');
  await page.getByLabel('Salary (₹/month)').fill('32000');
  await page.getByRole('button', { name: 'Add staff' }).click();
  await page.getByRole('article', { name: 'Nisha Verma' }).getByText('₹32,000/mo').waitFor();
  await page.getByRole('region', { name: 'Top performer' }).getByText(/services this month, ₹[\d,]+ billed\./).waitFor();
  await shoot(page, 'catalog-staff', { fullPage: true });

  const { rows } = await api.send('GET', '/api/data/attendance');
  assert.deepEqual(
    rows.map((r) => [r.date, r.status]).sort(),
    [
      [today, 'half-day'],
      [today, 'present'],
    ],
  );
  const staff = (await api.send('GET', '/api/data/staff')).rows;
  assert.equal(staff.find((m) => m.name === 'Ravi Kumar').status, 'busy');
  assert.deepEqual(problems, []);
});

test('offers: add an offer and send it on WhatsApp to recent customers', async () => {
  problems = [];
  await open('Offers & Membership', 'Offers & Membership');
  await page.getByRole('region', { name: 'Membership plans' }).getByText('Gold · most sold').waitFor();
  await page.getByLabel('Title').fill('Weekend Special');
  await page.getByLabel('Description').fill('Haircut + Beard Combo');
  await page.getByLabel('Discount (%)').fill('12.5');
  await page.getByLabel('Coupon code').fill('WEEKEND399');
  await page.getByLabel('End date').fill(today);
  await page.getByRole('button', { name: 'Add offer' }).click();
  const offer = page.getByRole('listitem').filter({ hasText: 'WEEKEND399' });
  await offer.getByText('Haircut + Beard Combo · 12.5% off').waitFor();
  await offer.getByText('Live').waitFor();

  await offer.getByLabel('Send to').selectOption({ label: 'Visited in last 30 days' });
  await offer.getByRole('button', { name: 'Send Offer on WhatsApp' }).click();
  // After the question (answered yes), one chat at a time: each next one on "Next".
  const result = offer.getByText(/^Sent to \d+ of \d+ customers\.$/);
  const broadcast = offer.getByRole('group', { name: 'Broadcast' });
  await broadcast.or(result).first().waitFor();
  let handed = 0;
  while (await broadcast.isVisible()) {
    const status = await broadcast.getByRole('status').textContent({ timeout: 1000 }).catch(() => null);
    if (status !== null) assert.match(status, /^\d+ of \d+$/);
    const next = broadcast.getByRole('button', { name: 'Next' });
    if (await next.isEnabled({ timeout: 1000 }).catch(() => false)) {
      await next.click({ timeout: 1000 }).catch(() => {});
      handed += 1;
    } else await page.waitForTimeout(50);
    assert.ok(handed < 1000, 'the broadcast never ended');
  }
  await result.waitFor();
  const [, sent, of] = /Sent to (\d+) of (\d+)/.exec(await result.textContent());
  assert.equal(sent, of);
  await shoot(page, 'catalog-offers', { fullPage: true });

  const log = (await api.send('GET', '/api/data/whatsapp_log')).rows;
  assert.equal(log.length, Number(sent));
  assert.ok(log.every((entry) => entry.type === 'offer' && entry.status === 'sent'));
  assert.match(log[0].message, /^Weekend Special — 12\.5% off\nHaircut \+ Beard Combo\nCoupon: WEEKEND399$/);
  assert.deepEqual(problems, []);
});
