// The owner's WhatsApp log with a salon's worth of entries (retry, delete, clear) and the booking wizard
// walked through its five steps.
// Each test runs against a velmora-server of its own on a fresh data folder.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { apiClient, artifacts, keepSession, launchBrowser, setUpSalon, startServer } from './support.mjs';


// Waits for the last change to be painted: a screenshot taken at once can show the frame before it.
async function shot(page, name) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.waitForTimeout(250);
  await page.screenshot({ path: path.join(artifacts, name) });
}

async function salon(work) {
  const server = await startServer(path.join(work, 'data'));
  const api = apiClient(server.url);
  const session = await setUpSalon(api);
  return { server, api, session };
}

async function signedInPage(context, url, session) {
  const page = context.pages()[0] ?? (await context.newPage());
  await keepSession(page, session);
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
    // All 60 entries are in the table, only those near the view in the page.
    await page.waitForFunction(() => document.querySelector('table[aria-label="WhatsApp messages"]')?.getAttribute('aria-rowcount') === '61');
    await shot(page, 'whatsapp-log-1280.png');

    // The newest entry failed for want of a number; its retry fails again and heads the log.
    const newest = rows.first();
    assert.match(await newest.innerText(), /Fatima Shaikh[\s\S]*no number[\s\S]*Failed/);
    await newest.getByRole('button', { name: 'Retry' }).click();
    await page.waitForFunction(() => document.querySelector('table[aria-label="WhatsApp messages"]')?.getAttribute('aria-rowcount') === '62');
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
    await page.waitForFunction(() => document.querySelector('table[aria-label="WhatsApp messages"]')?.getAttribute('aria-rowcount') === '63');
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
    await shot(page, 'whatsapp-log-390.png');
    await page.setViewportSize({ width: 1280, height: 800 });

    page.once('dialog', (dialog) => {
      assert.equal(dialog.message(), 'Clear the entire WhatsApp log? This cannot be undone.');
      void dialog.accept();
    });
    // A few deletes at a time: a browser runs out of connections on a long log sent all at once.
    let inFlight = 0;
    let most = 0;
    const isDelete = (request) => request.method() === 'DELETE' && request.url().includes('/api/data/whatsapp_log');
    const started = (request) => {
      if (isDelete(request)) most = Math.max(most, ++inFlight);
    };
    const ended = (request) => {
      if (isDelete(request)) inFlight -= 1;
    };
    page.on('request', started);
    page.on('requestfinished', ended);
    page.on('requestfailed', ended);
    await page.getByRole('button', { name: 'Clear all' }).click();
    await page.getByText('No WhatsApp messages yet').waitFor();
    assert.ok(most > 0 && most <= 4, `${most} deletes were under way at once`);
    for (let i = 0; i < 50; i += 1) {
      if ((await api.send('GET', '/api/data/whatsapp_log')).rows.length === 0) break;
      await page.waitForTimeout(100);
    }
    assert.deepEqual((await api.send('GET', '/api/data/whatsapp_log')).rows, []);
    await shot(page, 'whatsapp-log-empty-1280.png');
  } finally {
    await context.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});

test('the owner books an appointment in the five steps; a phone shows the same wizard', async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-booking-'));
  const { server, api, session } = await salon(work);
  const context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  try {
    const services = [
      ['Haircut', 'Hair', 30, 500, null],
      ['Hair Spa', 'Hair', 45, 1200, 900],
      ['Keratin Treatment', 'Hair', 120, 4500, null],
      // An offer price of 0 is no offer: Threading is charged its ₹100.
      ['Threading', 'Face', 10, 100, 0],
      ['Facial Cleanup', 'Skin', 40, 800, 650],
      ['Manicure', 'Nails', 35, 600, null],
    ];
    for (const [i, [name, category, durationMinutes, price, offerPrice]] of services.entries()) {
      await api.send('POST', '/api/data/services', { id: `svc-${1700000000000 + i}`, name, category, durationMinutes, price, offerPrice, enabled: true });
    }
    const staff = [
      ['Meera Iyer', 'Senior Stylist', 'available'],
      ['Ravi Kumar', 'Barber', 'available'],
      ['Zoya Khan', 'Nail Artist', 'available'],
      ['Kiran Rao', 'Colourist', 'leave'],
    ];
    for (const [i, [name, role, status]] of staff.entries()) {
      await api.send('POST', '/api/data/staff', { id: `st-${1700000000000 + i}`, name, role, status });
    }
    // A busy fortnight: Ravi is taken at 01:30 PM on the chosen day.
    const page = await signedInPage(context, server.url, session);
    const days = await page.evaluate(() =>
      Array.from({ length: 14 }, (_, i) => {
        const now = new Date();
        const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() + i);
        return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
      }),
    );
    // The day buttons are named as a person says the day: "Friday, 18 December".
    const dayNames = days.map((key) =>
      new Intl.DateTimeFormat('en-IN', { timeZone: 'UTC', weekday: 'long', day: 'numeric', month: 'long' }).format(new Date(`${key}T00:00:00Z`)),
    );
    const slots = ['10:00 AM', '11:30 AM', '03:00 PM', '04:00 PM', '06:30 PM'];
    const booked = new Set();
    for (let i = 0; i < 300; i += 1) {
      // The core books a stylist's time once; the pattern comes round again after 210.
      const held = i === 0 ? 'Ravi Kumar 2 01:30 PM' : `${staff[i % 3][0]} ${i % 14} ${slots[i % slots.length]}`;
      if (booked.has(held)) continue;
      booked.add(held);
      await api.send('POST', '/api/data/appointments', {
        id: `ap-${1700000000000 + i}`,
        clientName: `Customer ${i}`,
        mobile: `98765 ${String(10000 + i)}`,
        village: 'Anand',
        service: 'Haircut',
        stylist: i === 0 ? 'Ravi Kumar' : staff[i % 3][0],
        date: i === 0 ? days[2] : days[i % 14],
        time: i === 0 ? '01:30 PM' : slots[i % slots.length],
        durationMinutes: 30,
        price: 500,
        status: 'confirmed',
        paymentMethod: 'cash',
        paymentStatus: 'pending',
      });
    }
    const chats = await catchChats(context);
    await page.reload();
    await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'Book Appointments' }).click();
    const continueButton = page.getByRole('button', { name: 'Continue' });

    await page.getByLabel('Customer name').fill('Lakshmi Menon');
    await page.getByLabel('Phone number').fill('98470 12345');
    await page.getByLabel('Village / Town').fill('Thrissur');
    await page.getByRole('button', { name: /Hair Spa/ }).click();
    await page.getByRole('button', { name: /Threading/ }).click();
    await page.getByText('2 selected · 55 min · ₹1,000').waitFor();
    await shot(page, 'booking-1-services-1280.png');
    // The five step titles stay inside the page beside the sidebar at 1024 px.
    await page.setViewportSize({ width: 1024, height: 768 });
    const [stepsRight, panelRight] = await Promise.all([
      page.getByRole('list', { name: 'Booking steps' }).evaluate((list) => Math.max(...[...list.children].map((item) => item.getBoundingClientRect().right))),
      page.getByRole('region', { name: 'Booking step' }).evaluate((panel) => panel.getBoundingClientRect().right),
    ]);
    assert.ok(stepsRight <= panelRight + 1, `step titles end at ${stepsRight}, the panel at ${panelRight}`);
    await page.setViewportSize({ width: 1280, height: 800 });
    await continueButton.click();

    await page.getByRole('button', { name: dayNames[2] }).click();
    await page.getByRole('button', { name: '01:30 PM' }).click();
    await shot(page, 'booking-2-date-1280.png');
    await continueButton.click();

    await page.getByText('Some stylists are currently unavailable and are not shown below.').waitFor();
    assert.equal(await page.getByRole('button', { name: /Ravi Kumar/ }).count(), 0);
    await page.getByRole('button', { name: /Meera Iyer/ }).click();
    await shot(page, 'booking-3-stylist-1280.png');
    await continueButton.click();

    await page.getByRole('button', { name: 'Online Payment' }).click();
    assert.equal(await continueButton.isDisabled(), true);
    await page.getByRole('button', { name: 'Pay ₹1,000 now' }).click();
    await page.getByText('Online payments are not configured yet. Add gateway API keys on the server to enable this.').waitFor();
    await shot(page, 'booking-4-payment-1280.png');
    await page.getByRole('button', { name: 'UPI' }).click();
    await continueButton.click();

    await page.getByRole('heading', { name: 'Review & confirm' }).waitFor();
    await shot(page, 'booking-5-confirm-1280.png');
    await page.getByRole('button', { name: 'Confirm Appointment' }).click();
    await page.getByRole('heading', { name: 'Appointment confirmed' }).waitFor();
    await shot(page, 'booking-success-1280.png');

    let stored;
    for (let i = 0; i < 50 && !stored; i += 1) {
      stored = (await api.send('GET', '/api/data/appointments')).rows.find((row) => row.clientName === 'Lakshmi Menon');
      if (!stored) await page.waitForTimeout(100);
    }
    assert.ok(stored, 'the appointment is stored');
    assert.equal(stored.service, 'Hair Spa, Threading');
    assert.equal(stored.stylist, 'Meera Iyer');
    assert.equal(stored.date, days[2]);
    assert.equal(stored.time, '01:30 PM');
    assert.equal(stored.price, 1000);
    assert.equal(stored.status, 'confirmed');
    assert.equal(stored.paymentMethod, 'upi');
    for (let i = 0; i < 50 && chats.length === 0; i += 1) await page.waitForTimeout(100);
    assert.equal(chats.length, 1);
    assert.match(chats[0], /^https:\/\/wa\.me\/919847012345\?text=/);
    assert.match(
      new URL(chats[0]).searchParams.get('text'),
      /^Hi Lakshmi Menon, your appointment at Lunessa is confirmed for \d{1,2} [A-Z][a-z]+ at 01:30 PM with Meera Iyer\.$/,
    );

    // The phone: the same wizard, one column, the day row scrolling sideways.
    await page.setViewportSize({ width: 390, height: 844 });
    await shot(page, 'booking-success-390.png');
    await page.getByRole('button', { name: 'Book another appointment' }).click();
    await page.getByLabel('Customer name').fill('Noor');
    await page.getByLabel('Phone number').fill('98470 54321');
    await page.getByLabel('Village / Town').fill('Kochi');
    await page.getByRole('button', { name: /Haircut/ }).click();
    await shot(page, 'booking-1-services-390.png');
    await continueButton.click();
    await page.getByRole('button', { name: dayNames[0] }).click();
    await page.getByRole('button', { name: '10:00 AM' }).click();
    assert.equal(await page.getByRole('button', { name: '10:00 AM' }).getAttribute('aria-pressed'), 'true');
    await shot(page, 'booking-2-date-390.png');
    await continueButton.click();
    // Every stylist is booked then: no cards, and no way on until another slot is chosen.
    await page.getByText('Some stylists are currently unavailable and are not shown below.').waitFor();
    assert.equal(await continueButton.isDisabled(), true);
    await shot(page, 'booking-3-stylist-390.png');
  } finally {
    await context.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});
