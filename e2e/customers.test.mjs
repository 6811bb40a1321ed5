// The owner looks after the salon's customers over a year of visits and bills: the Customers
// page and the profile drawer against a velmora-server of this test's own on a fresh data folder.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { apiClient, artifacts, openSignedIn, scrollUntil, setUpSalon, shoot, startServer } from './support.mjs';


const FIRST = ['Priya', 'Ravi', 'Meena', 'Anil', 'Kavya', 'Suresh', 'Lakshmi', 'Arjun', 'Divya', 'Farhan', 'Sneha', 'Imran'];
const LAST = ['Sharma', 'Nair', 'Iyer', 'Khan', 'Patil', 'Reddy', 'Das', 'Gupta'];
const SERVICES = ['Haircut', 'Facial', 'Hair colour', 'Manicure', 'Bridal makeup'];
const PEOPLE = 240;
const nameOf = (n) => `${FIRST[n % FIRST.length]} ${LAST[Math.floor(n / FIRST.length) % LAST.length]} ${Math.floor(n / 96) || ''}`.trim();
const mobileOf = (n) => `98${String(76_500_000 + n * 37).padStart(8, '0')}`;

let work;
let server;
let context;
let page;
let api;
const problems = [];

const open = (label) => page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: label }).click();
const stored = async (table) => (await api.send('GET', `/api/data/${table}`)).rows;

before(async () => {
  work = await mkdtemp(path.join(tmpdir(), 'velmora-customers-'));
  await mkdir(artifacts, { recursive: true });
  server = await startServer(path.join(work, 'data'));
  api = apiClient(server.url);
  const session = await setUpSalon(api);
  // Records for most people; the rest are known only from their visits or bills.
  const base = Date.UTC(2025, 0, 1);
  const dayOf = (n) => new Date(base + (n % 360) * 86_400_000).toISOString().slice(0, 10);
  for (let n = 0; n < 200; n += 1) {
    await api.send('POST', '/api/data/customers', {
      id: `cust-${base + n}`,
      name: nameOf(n),
      mobile: mobileOf(n),
      ...(n % 4 === 0 ? { district: 'Pune', village: 'Hadapsar' } : {}),
      createdAt: new Date(base + n).toISOString(),
    });
  }
  for (let n = 0; n < 700; n += 1) {
    const who = (n * 7) % PEOPLE;
    await api.send('POST', '/api/data/appointments', {
      id: `ap-${base + n}`,
      clientName: n % 5 === 0 ? ` ${nameOf(who).toUpperCase()}` : nameOf(who),
      mobile: mobileOf(who),
      service: SERVICES[n % SERVICES.length],
      stylist: n % 2 ? 'Asha' : 'Neha',
      date: dayOf(n),
      // The second round of days comes an hour later: a stylist's time is booked once.
      time: n < 360 ? '10:00 AM' : '11:00 AM',
      durationMinutes: 30,
      price: 300 + (n % 9) * 150,
      status: n % 11 === 0 ? 'cancelled' : 'completed',
      paymentMethod: 'cash',
      paymentStatus: 'paid',
    });
  }
  for (let n = 0; n < 1200; n += 1) {
    const who = (n * 13) % PEOPLE;
    await api.send('POST', '/api/data/bills', {
      id: `bill-${base + n}`,
      customerName: nameOf(who),
      mobile: mobileOf(who),
      items: [{ serviceId: 'svc-1', serviceName: SERVICES[n % SERVICES.length], price: 500 }],
      subtotal: 500,
      discount: 0,
      tax: 0,
      totalAmount: 500 + (n % 7) * 100,
      date: `${dayOf(n)}T11:00:00.000Z`,
      paymentMethod: n % 3 ? 'upi' : 'cash',
      paymentStatus: n % 10 ? 'paid' : 'pending',
      amountPaid: 500,
      whatsappSent: false,
    });
  }
  ({ context, page } = await openSignedIn(path.join(work, 'profile'), server.url, session, (problem) => problems.push(problem), {
    viewport: { width: 1280, height: 800 },
  }));
});

after(async () => {
  await context?.close();
  await server?.stop();
  if (work) await rm(work, { recursive: true, force: true });
});

test('the owner finds, adds and deletes customers, and reads a profile', async () => {
  await open('Customers');
  const table = page.getByRole('table', { name: 'Customers' });
  // The last customer is one scroll away; only the rows near the view are in the page.
  await scrollUntil(page, table.getByText(`CUST-0${PEOPLE}`));
  assert.ok((await table.locator('tbody tr').count()) < PEOPLE / 2);
  await page.evaluate(() => window.scrollTo(0, 0));
  const chips = page.getByRole('group', { name: 'Show customers' });
  await chips.getByRole('button', { name: `All · ${PEOPLE}` }).waitFor();
  await shoot(page, 'customers-list', { top: true });

  // A search narrows the table, never the chip counts.
  await page.getByRole('searchbox', { name: 'Search customers' }).fill(mobileOf(3));
  await assert.doesNotReject(table.getByText(nameOf(3), { exact: true }).waitFor());
  assert.equal(await table.locator('tbody tr').count(), 1);
  await chips.getByRole('button', { name: `All · ${PEOPLE}` }).waitFor();

  // The profile: figures and the timeline of that mobile.
  await table.getByRole('button', { name: new RegExp(`^${nameOf(3)}\\s*CUST-`) }).click();
  const drawer = page.getByRole('dialog', { name: nameOf(3) });
  await drawer.getByText('Recent visits').waitFor();
  await drawer.getByText(/Customer since/).waitFor();
  assert.ok((await drawer.getByRole('listitem').count()) > 3);
  await shoot(page, 'customers-profile', { top: true });
  await drawer.getByRole('button', { name: 'Close' }).click();
  await drawer.waitFor({ state: 'detached' });

  // Add: a taken mobile is refused and keeps what was typed.
  await page.getByRole('searchbox', { name: 'Search customers' }).fill('');
  await page.getByRole('button', { name: 'Add customer' }).click();
  await page.getByLabel('Name').fill('Zoya Mirza');
  await page.getByLabel('Mobile').fill(mobileOf(5));
  await page.getByLabel('Mobile').press('Enter');
  await page.getByText('A customer with this mobile number already exists.').waitFor();
  assert.equal(await page.getByLabel('Name').inputValue(), 'Zoya Mirza');
  await shoot(page, 'customers-form-refused', { top: true });
  await page.getByLabel('Mobile').fill('90000 11111');
  await page.getByLabel('Village').fill('Kothrud');
  await page.getByRole('button', { name: 'Add customer' }).last().click();
  await page.getByRole('searchbox', { name: 'Search customers' }).fill('zoya');
  await scrollUntil(page, table.getByText('Zoya Mirza'));
  await chips.getByRole('button', { name: `All · ${PEOPLE + 1}` }).waitFor();

  // Delete: the question first, then the record, appointments and bills go.
  const target = nameOf(7);
  page.once('dialog', (dialog) => {
    assert.match(dialog.message(), /^Delete .+\? This removes their profile and all their bookings\/bills — it cannot be undone\.$/);
    void dialog.accept();
  });
  await page.getByRole('searchbox', { name: 'Search customers' }).fill(mobileOf(7));
  await table.getByRole('button', { name: `Delete ${target}` }).click();
  await page.getByText('No customers match this filter yet.').waitFor();
  await chips.getByRole('button', { name: `All · ${PEOPLE}` }).waitFor();
  const left = async (tableName, field) => (await stored(tableName)).filter((row) => row.mobile === mobileOf(7) && row[field].trim().toLowerCase() === target.toLowerCase());
  for (let tries = 0; tries < 50 && ((await left('appointments', 'clientName')).length || (await left('bills', 'customerName')).length); tries += 1) {
    await new Promise((done) => setTimeout(done, 100));
  }
  assert.deepEqual(await left('appointments', 'clientName'), []);
  assert.deepEqual(await left('bills', 'customerName'), []);
  assert.deepEqual(await left('customers', 'name'), []);
  assert.deepEqual(problems, []);
});
