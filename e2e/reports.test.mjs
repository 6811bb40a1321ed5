// The owner opens the Dashboard over a month of bookings and bills, cancels a booking from the
// confirmation table (the WhatsApp chat opens with the message), then reads this month on the
// Reports page and exports it as CSV. Runs against a velmora-server of its own whose data folder
// is filled with a month of rows before it starts.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { apiClient, artifacts, launchBrowser, shoot, startServer } from './support.mjs';

const OWNER = { userId: 'asha', password: 'Lunessa-2026' };
const DAYS = 31;
const STYLISTS = ['Meera', 'Ravi', 'Sana', 'Divya'];
const SLOTS = ['10:00 AM', '10:30 AM', '11:00 AM', '11:30 AM', '12:00 PM', '01:00 PM', '02:30 PM', '04:00 PM', '05:30 PM'];
const STATUSES = ['completed', 'completed', 'completed', 'confirmed', 'pending', 'cancelled', 'no-show', 'in-progress'];

const pad = (n) => String(n).padStart(2, '0');
const keyOf = (date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
const dayBefore = (days) => {
  const date = new Date();
  date.setDate(date.getDate() - days);
  return keyOf(date);
};
const rupees = (amount) => `₹${new Intl.NumberFormat('en-IN').format(amount)}`;
const sqlText = (text) => `'${String(text).replaceAll("'", "''")}'`;

// Figures cut short, and boxes that scroll sideways, inside the named region.
const overflowsIn = (page, region) =>
  page.getByRole('region', { name: region }).evaluate((root) =>
    [root, ...root.querySelectorAll('*')]
      .filter((element) => element.getClientRects().length > 0)
      .filter((element) => element.scrollWidth > element.clientWidth + 1 && getComputedStyle(element).overflowX !== 'visible')
      .map((element) => element.textContent.slice(0, 40)),
  );

// A month of a busy day's work: 24 bookings and 30 bills a day, two expenses, a few bookings ahead.
function monthOfRows() {
  const rows = { appointments: [], bills: [], expenses: [] };
  let n = 0;
  for (let back = DAYS - 1; back >= -2; back -= 1) {
    const day = dayBefore(back);
    // Busier at the weekend, quieter mid-week.
    const weekday = new Date(`${day}T12:00:00`).getDay();
    const perDay = back < 0 ? 3 : 14 + ((weekday * 5) % 13);
    for (let i = 0; i < perDay; i += 1) {
      n += 1;
      rows.appointments.push({
        id: `ap-${1_700_000_000_000 + n}`,
        clientName: `Client ${n % 400}`,
        mobile: `98${String(10_000_000 + (n % 400))}`,
        service: i % 3 ? 'Haircut' : 'Global colour, Gold facial',
        stylist: i % 9 === 0 ? 'Any' : STYLISTS[i % STYLISTS.length],
        date: day,
        time: SLOTS[i % SLOTS.length],
        durationMinutes: 45,
        price: 400 + (i % 6) * 150,
        status: back < 0 ? 'confirmed' : STATUSES[(n + i) % STATUSES.length],
        ...(i % 4 === 0 ? { source: 'online' } : { paymentMethod: 'upi', paymentStatus: i % 3 ? 'paid' : 'pending' }),
      });
    }
    if (back < 0) continue;
    for (let i = 0; i < perDay + 6; i += 1) {
      n += 1;
      // Quarter rupees keep the sums exact and make the long figures of a busy month.
      const total = 600 + (i % 8) * 225 + (i % 4) * 0.25;
      const paid = i % 7 === 0 ? 0 : total;
      rows.bills.push({
        id: `bill-${1_700_000_000_000 + n}`,
        billNumber: `VL-${day.slice(0, 4)}-${String(n).padStart(5, '0')}`,
        customerName: i === 3 ? '=HYPERLINK("x")' : `Customer ${n % 500}`,
        mobile: `97${String(10_000_000 + (n % 500))}`,
        items: [{ serviceId: 'svc-hair', serviceName: 'Haircut', price: total }],
        subtotal: total,
        discount: i % 5 === 0 ? 50 : 0,
        tax: 0,
        totalAmount: total,
        date: `${day}T${pad(4 + (i % 12))}:15:00.000Z`,
        paymentMethod: ['cash', 'upi', 'card', 'bank-transfer'][i % 4],
        paymentStatus: paid ? 'paid' : 'pending',
        amountPaid: paid,
        whatsappSent: false,
      });
    }
    for (let i = 0; i < 2; i += 1) {
      n += 1;
      rows.expenses.push({ id: `exp-${1_700_000_000_000 + n}`, category: 'Supplies', details: 'Towels', amount: 350 + i * 900, date: day });
    }
  }
  return rows;
}

function seed(databaseFile, rows) {
  const lines = ['BEGIN;'];
  let i = 0;
  for (const [table, list] of Object.entries(rows)) {
    for (const { id, ...data } of list) {
      const stamp = new Date(Date.UTC(2026, 0, 1) + (i += 1) * 1000).toISOString();
      lines.push(`INSERT INTO records (table_name, id, data, createdAt, updatedAt) VALUES (${sqlText(table)}, ${sqlText(id)}, ${sqlText(JSON.stringify(data))}, '${stamp}', '${stamp}');`);
    }
  }
  lines.push('COMMIT;');
  execFileSync('sqlite3', [databaseFile], { input: lines.join('\n') });
}

test('the owner reads a month on the Dashboard, cancels a booking and exports the month', async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-reports-'));
  const dataDir = path.join(work, 'data');
  await mkdir(artifacts, { recursive: true });
  let server = await startServer(dataDir);
  let context;
  try {
    const setup = apiClient(server.url);
    await setup.send('POST', '/api/auth/setup', { salonName: 'Lunessa', ownerName: 'Asha Rao', phone: '', ...OWNER });
    for (const [i, name] of STYLISTS.entries()) {
      await setup.send('POST', '/api/data/staff', { id: `st-${i + 1}`, name, role: i === 2 ? 'Colourist' : 'Stylist', status: 'available' });
    }
    await server.stop();
    const rows = monthOfRows();
    seed(path.join(dataDir, 'velmora.db'), rows);
    server = await startServer(dataDir);
    const api = apiClient(server.url);
    await api.send('POST', '/api/auth/login', { ...OWNER, remember: true });

    const today = dayBefore(0);
    const todaysRevenue =
      rows.appointments.filter((row) => row.date === today && row.status !== 'cancelled').reduce((sum, row) => sum + row.price, 0) +
      rows.bills.filter((row) => row.date.startsWith(today)).reduce((sum, row) => sum + row.totalAmount, 0);

    context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 }, acceptDownloads: true });
    const page = context.pages()[0] ?? (await context.newPage());
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('dialog', (dialog) => void dialog.accept());
    await page.addInitScript(([key, value]) => localStorage.setItem(key, value), ['velmora-session', JSON.stringify(api.session)]);
    await page.goto(server.url);

    const metrics = page.getByRole('region', { name: 'Key metrics' });
    await metrics.getByText(rupees(todaysRevenue), { exact: true }).first().waitFor({ timeout: 30_000 });
    await page.getByText(`${rows.appointments.length} bookings scheduled`).waitFor();
    await page.getByRole('img', { name: 'Revenue over the last 14 days' }).hover();
    await shoot(page, 'dashboard', { settleMs: 250 });
    assert.deepEqual(await overflowsIn(page, 'Key metrics'), [], 'every key figure shows whole');
    // A table from 640 px wide, cards below.
    for (const [width, height, shown] of [[1280, 800, 'table'], [900, 800, 'table'], [390, 844, 'list']]) {
      await page.setViewportSize({ width, height });
      const panel = page.getByRole('region', { name: 'Customer Confirmation' });
      await panel.evaluate((element) => element.scrollIntoView());
      await page.waitForTimeout(250);
      await page.screenshot({ path: path.join(artifacts, `dashboard-table-${width}x${height}.png`) });
      assert.ok(await panel.getByRole(shown).first().isVisible(), `a ${shown} at ${width} px`);
      assert.deepEqual(await overflowsIn(page, 'Customer Confirmation'), [], `no sideways scroll at ${width} px`);
    }
    await page.setViewportSize({ width: 1280, height: 800 });

    // Today's bookings come first, earliest first, and only the rows near the view are in the page.
    const minutes = (time) => (Number(time.slice(0, 2)) % 12 + (time.endsWith('PM') ? 12 : 0)) * 60 + Number(time.slice(3, 5));
    const [earliest] = rows.appointments.filter((row) => row.date === today).sort((a, b) => minutes(a.time) - minutes(b.time));
    const panel = page.getByRole('region', { name: 'Customer Confirmation' });
    await panel.evaluate((element) => element.scrollIntoView());
    // Under the column heads, today's head, then the first booking.
    assert.equal(await panel.getByRole('row').nth(1).textContent(), 'Today');
    const firstRow = panel.getByRole('row').nth(2);
    // The rows drawn follow the scroll a frame later.
    const earliestFirst = new RegExp(`^${earliest.time}\\w*?${earliest.clientName}(?!\\d)`);
    for (let tries = 0; tries < 50 && !earliestFirst.test(await firstRow.textContent()); tries += 1) {
      await page.waitForTimeout(100);
    }
    assert.match(await firstRow.textContent(), earliestFirst);
    const drawn = await panel.getByRole('row').count();
    assert.ok(drawn < rows.appointments.length / 4, `${drawn} of ${rows.appointments.length} rows in the page`);

    // Cancel a booking still open, from the table; the chat opens with the message.
    const target = rows.appointments.filter((row) => row.date === today).find((row) => row.status === 'confirmed') ??
      rows.appointments.find((row) => row.date > today);
    const table = panel.getByRole('table');
    const popup = context.waitForEvent('page');
    await table.getByLabel(`Status of ${target.clientName}'s appointment`).first().selectOption('cancelled');
    await (await popup).close();
    let entry;
    for (let tries = 0; tries < 50 && !entry; tries += 1) {
      entry = (await api.send('GET', '/api/data/whatsapp_log')).rows.find((row) => row.type === 'appointment-cancellation');
      if (!entry) await page.waitForTimeout(100);
    }
    assert.equal(entry?.message, `Hi ${target.clientName}, your appointment at Lunessa for ${target.service} on ${target.time} has been cancelled. Please contact us to rebook.`);
    assert.equal(entry.status, 'sent');
    const stored = (await api.send('GET', '/api/data/appointments')).rows.find((row) => row.id === target.id);
    assert.equal(stored.status, 'cancelled');

    await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'Reports & Analytics' }).click();
    await page.getByRole('button', { name: 'This Month' }).click();
    const first = `${today.slice(0, 8)}01`;
    const monthBills = rows.bills.filter((row) => row.date.slice(0, 10) >= first && row.date.slice(0, 10) <= today);
    await page.getByText('Number of Bills').locator('xpath=following-sibling::p').getByText(String(monthBills.length), { exact: true }).waitFor();
    await shoot(page, 'reports', { settleMs: 250 });
    assert.deepEqual(await overflowsIn(page, 'Report totals'), [], 'every report figure shows whole');

    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Export CSV' }).click();
    const file = await download;
    assert.equal(file.suggestedFilename(), `revenue-report-${first}-to-${today}.csv`);
    const saved = path.join(work, 'report.csv');
    await file.saveAs(saved);
    const lines = (await readFile(saved, 'utf8')).split('\n');
    const monthAppointments = rows.appointments.filter((row) => row.date >= first && row.date <= today);
    assert.equal(lines[0], '"Type","Date","Name","Amount","Payment Method","Payment Status"');
    assert.equal(lines.length, 1 + monthAppointments.length + monthBills.length);
    if (monthBills.some((row) => row.customerName.startsWith('='))) {
      assert.ok(lines.some((line) => line.includes(`"'=HYPERLINK(""x"")"`)), 'a formula-like name is written as text');
    }
    assert.deepEqual(errors, []);
  } finally {
    await context?.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});
