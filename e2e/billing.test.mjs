// The cashier collects a two-item bill paid by split payment at the Billing page, with a year's
// worth of bills already stored, and sees the number the core gave in the banner; the bill then
// goes out through the WhatsApp fall-back and shows on the Payments page. Runs against a
// velmora-server of its own whose data folder is filled with 36,000 bills before it starts.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { apiClient, artifacts, launchBrowser, scrollUntil, shoot, startServer } from './support.mjs';

const STORED_BILLS = 36_000;
const OWNER = { userId: 'asha', password: 'Lunessa-2026' };

const sqlText = (text) => `'${String(text).replaceAll("'", "''")}'`;

// Bills over the two years before today, numbered per year as the core numbers them.
function seedBills(databaseFile, today) {
  const services = [
    ['svc-hair', 'Haircut', 500],
    ['svc-colour', 'Global colour', 2400],
    ['svc-facial', 'Gold facial', 1800.5],
  ];
  const methods = ['cash', 'upi', 'card', 'cash', 'upi', 'other'];
  const counters = new Map();
  const start = Date.parse(`${today}T00:00:00Z`) - 730 * 86_400_000;
  const lines = ['BEGIN;'];
  for (let i = 0; i < STORED_BILLS; i += 1) {
    const day = new Date(start + Math.floor((i * 730) / STORED_BILLS) * 86_400_000).toISOString().slice(0, 10);
    const year = day.slice(0, 4);
    const running = (counters.get(year) ?? 0) + 1;
    counters.set(year, running);
    const [serviceId, serviceName, price] = services[i % services.length];
    const paid = i % 17 !== 0;
    const data = {
      billNumber: `VL-${year}-${String(running).padStart(5, '0')}`,
      customerName: `Customer ${i % 900}`,
      mobile: `98${String(10_000_000 + (i % 900)).padStart(8, '0')}`,
      ...(i % 3 === 0 ? {} : { staffName: i % 2 ? 'Meera' : 'Ravi' }),
      items: [{ serviceId, serviceName, price }],
      subtotal: price,
      discount: 0,
      tax: 0,
      totalAmount: price,
      date: day,
      paymentMethod: methods[i % methods.length],
      paymentStatus: paid ? 'paid' : 'pending',
      amountPaid: paid ? price : 0,
      whatsappSent: i % 5 === 0,
    };
    const stamp = new Date(Date.parse(`${day}T10:00:00Z`) + (i % 1000) * 1000).toISOString();
    lines.push(
      `INSERT INTO records (table_name, id, data, createdAt, updatedAt) VALUES ('bills', ${sqlText(`bill-${1_700_000_000_000 + i}`)}, ${sqlText(JSON.stringify(data))}, '${stamp}', '${stamp}');`,
    );
  }
  for (const [year, last] of counters) {
    lines.push(`INSERT INTO records (table_name, id, data, createdAt, updatedAt) VALUES ('_meta', 'bill-counter-${year}', '{"last":${last}}', '${year}-01-01T00:00:00.000Z', '${year}-12-31T00:00:00.000Z');`);
  }
  lines.push('COMMIT;');
  execFileSync('sqlite3', [databaseFile], { input: lines.join('\n') });
  return counters;
}

test('a split-paid bill is collected at the counter among 36,000 stored bills', async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-billing-'));
  const dataDir = path.join(work, 'data');
  await mkdir(artifacts, { recursive: true });
  let server = await startServer(dataDir);
  let context;
  try {
    const setup = apiClient(server.url);
    await setup.send('POST', '/api/auth/setup', { salonName: 'Lunessa', ownerName: 'Asha Rao', phone: '', ...OWNER });
    const { row: settings } = await setup.send('GET', '/api/data/settings');
    await setup.send('PUT', '/api/data/settings', { ...settings, salonName: 'Lunessa', taxPercent: 18, invoicePrefix: 'VL' });
    const services = [
      { id: 'svc-hair', name: 'Haircut', category: 'Hair', price: 500, offerPrice: null, durationMinutes: 45 },
      { id: 'svc-colour', name: 'Global colour', category: 'Hair', price: 2600, offerPrice: 2400, durationMinutes: 120 },
      { id: 'svc-facial', name: 'Gold facial', category: 'Skin', price: 1800.5, offerPrice: null, durationMinutes: 60 },
      { id: 'svc-old', name: 'Retired wax', category: 'Wax', price: 300, offerPrice: null, durationMinutes: 30, enabled: false },
    ];
    for (const service of services) await setup.send('POST', '/api/data/services', service);
    for (const [id, name] of [['st-1', 'Meera'], ['st-2', 'Ravi']]) {
      await setup.send('POST', '/api/data/staff', { id, name, role: 'Stylist', status: 'available' });
    }
    await server.stop();

    const today = new Date().toISOString().slice(0, 10);
    const year = today.slice(0, 4);
    const counters = seedBills(path.join(dataDir, 'velmora.db'), today);
    server = await startServer(dataDir);
    const api = apiClient(server.url);
    await api.send('POST', '/api/auth/login', { ...OWNER, remember: true });

    context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
    const page = context.pages()[0] ?? (await context.newPage());
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.addInitScript(([key, value]) => localStorage.setItem(key, value), ['velmora-session', JSON.stringify(api.session)]);
    await page.goto(server.url);
    const nav = page.getByRole('navigation', { name: 'Admin pages' });
    const opened = Date.now();
    await nav.getByRole('button', { name: 'Billing / POS' }).click();

    const expected = `VL-${year}-${String((counters.get(year) ?? 0) + 1).padStart(5, '0')}`;
    await page.getByRole('heading', { name: `Bill ${expected}` }).waitFor({ timeout: 60_000 });
    console.log(`billing: ${STORED_BILLS} stored bills listed ${Date.now() - opened} ms after opening the page`);
    assert.equal(await page.getByRole('button', { name: /^Retired wax/ }).count(), 0);

    await page.getByRole('button', { name: /^Haircut/ }).click();
    await page.getByRole('button', { name: /^Global colour/ }).click();
    await page.getByLabel('Customer name').fill('Priya Sharma');
    await page.getByLabel('Mobile number').fill('98765 43210');
    await page.getByLabel('Chair').selectOption({ label: 'Meera' });
    // A cleared price stays empty while the new one is typed; a negative one says why it holds the bill.
    const price = page.getByLabel('Price of Haircut');
    await price.fill('');
    assert.equal(await price.inputValue(), '');
    await price.pressSequentially('-5');
    await page.getByText('Enter 0 or more.').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Collect & print' }).isDisabled(), true);
    await price.fill('');
    await price.pressSequentially('500');
    assert.equal(await price.inputValue(), '500');
    // Two fields to a row beside the services at 1280 px.
    const tops = async () =>
      Promise.all(['Customer name', 'Mobile number', 'Date'].map(async (label) => (await page.getByLabel(label).boundingBox()).y));
    const [nameTop, mobileTop, dateTop] = await tops();
    assert.equal(nameTop, mobileTop, 'name and mobile share a row at 1280x800');
    assert.ok(dateTop > nameTop, 'the date is on the next row');
    // 500 + 2400 = 2900, 18% GST 522: 3422 to pay.
    await page.getByText('₹3,422', { exact: true }).waitFor();
    await page.getByLabel('Split payment across methods').check();
    await page.getByRole('button', { name: 'Add payment' }).click();
    await page.getByRole('button', { name: 'Add payment' }).click();
    await page.getByLabel('Amount of payment 1').fill('2000');
    await page.getByLabel('Method of payment 2').selectOption('upi');
    await page.getByLabel('Amount of payment 2').fill('1422');
    await page.getByText('₹3,422 of ₹3,422 allocated').waitFor();
    await shoot(page, 'billing-open-bill', { settleMs: 150 });

    // Beside the sidebar at 1024 px the bill's card is narrow: nothing in it may run past its edge.
    await page.setViewportSize({ width: 1024, height: 768 });
    const outside = await page.getByRole('heading', { name: `Bill ${expected}` }).evaluate((heading) => {
      const card = heading.parentElement.getBoundingClientRect();
      return [...heading.parentElement.querySelectorAll('*')]
        .filter((element) => element.getClientRects().length > 0 && element.getBoundingClientRect().right > card.right + 1)
        .map((element) => element.outerHTML.slice(0, 80));
    });
    assert.deepEqual(outside, []);
    const dateBox = await page.getByLabel('Date').evaluate((input) => [input.scrollWidth, input.clientWidth]);
    assert.ok(dateBox[0] <= dateBox[1], `the date field shows its whole date at 1024 px (${dateBox})`);
    await page.setViewportSize({ width: 1280, height: 800 });

    const collect = page.getByRole('button', { name: 'Collect & print' });
    const posted = page.waitForResponse((r) => r.request().method() === 'POST' && r.url().endsWith('/api/data/bills'));
    const clicked = Date.now();
    await collect.click();
    await posted;
    const answeredAfter = Date.now() - clicked;
    const banner = page.getByText(/^Bill VL-\d{4}-\d{5,} collected — ready for the next customer\.$/);
    await banner.waitFor();
    const shownAfter = Date.now() - clicked;
    console.log(
      `billing: collected bill shown ${shownAfter} ms after the click (the core answered the POST after ${answeredAfter} ms), with ${STORED_BILLS} bills stored`,
    );
    const bannerText = await banner.textContent();
    assert.ok(bannerText.includes(`Bill VL-${year}-`), bannerText);
    assert.ok(bannerText.includes(expected), `${bannerText} names ${expected}`);
    await shoot(page, 'billing-collected', { settleMs: 150 });

    // On a phone a past bill shows its number and name whole; amount, badge and delete go below.
    await page.setViewportSize({ width: 390, height: 844 });
    const pastCard = page.getByRole('listitem').filter({ hasText: expected }).first();
    await pastCard.scrollIntoViewIfNeeded();
    const heading = pastCard.getByText(`${expected} · Priya Sharma`);
    assert.ok(await heading.evaluate((p) => p.scrollWidth <= p.clientWidth), 'number and name are not cut');
    const headingBox = await heading.boundingBox();
    const amountBox = await pastCard.getByText('₹3,422', { exact: true }).boundingBox();
    assert.ok(amountBox.y >= headingBox.y + headingBox.height, 'the amount wraps below the name');
    await page.screenshot({ path: path.join(artifacts, 'billing-past-bill-390x844.png') });
    await page.setViewportSize({ width: 1280, height: 800 });

    const { rows } = await api.send('GET', '/api/data/bills');
    const stored = rows.find((row) => row.billNumber === expected);
    assert.equal(rows.length, STORED_BILLS + 1);
    assert.deepEqual(
      [stored.customerName, stored.staffName, stored.totalAmount, stored.tax, stored.paymentMethod, stored.amountPaid],
      ['Priya Sharma', 'Meera', 3422, 522, 'other', 3422],
    );
    assert.deepEqual(stored.splitPayments, [{ method: 'cash', amount: 2000 }, { method: 'upi', amount: 1422 }]);

    // No share sheet in a plain browser: the text goes to WhatsApp and the PDF is downloaded.
    const card = page.getByRole('listitem').filter({ hasText: expected });
    const download = page.waitForEvent('download');
    const popup = context.waitForEvent('page');
    await card.getByRole('button', { name: 'Send Bill on WhatsApp' }).click();
    assert.equal((await download).suggestedFilename(), `${expected}.pdf`);
    await (await popup).close();
    await card.getByText('Opened WhatsApp + downloaded the bill PDF — attach it in the chat and send.').waitFor();
    await card.getByRole('button', { name: 'Resend Bill on WhatsApp' }).waitFor();

    await nav.getByRole('button', { name: 'Payments' }).click();
    const summary = page.getByRole('region', { name: 'Payments summary' });
    await summary.getByText('₹3,422', { exact: true }).first().waitFor();
    await scrollUntil(page, page.getByRole('table', { name: 'Bills' }).getByText(expected));
    // At 1024 px the card scrolls the table sideways, so that every column keeps its content
    // whole; a name longer than its column keeps its whole text as its tooltip.
    await page.setViewportSize({ width: 1024, height: 768 });
    const nameCell = page.getByRole('table', { name: 'Bills' }).getByRole('row').filter({ hasText: expected }).getByText('Priya Sharma');
    assert.equal(await nameCell.getAttribute('title'), 'Priya Sharma');
    // The fixed columns show theirs whole: the number, the mode, the amount and the badge.
    const row = page.getByRole('table', { name: 'Bills' }).getByRole('row').filter({ hasText: expected });
    const cut = await row.locator('td').evaluateAll((cells) =>
      cells
        .filter((cell) => cell.dataset.label !== 'Customer' && cell.dataset.label !== 'Stylist')
        .filter((cell) => [...cell.querySelectorAll('*')].some((e) => e.scrollWidth > e.clientWidth + 1))
        .map((cell) => cell.textContent),
    );
    assert.deepEqual(cut, [], 'no fixed cell of the bill is cut at 1024 px');
    await page.setViewportSize({ width: 1280, height: 800 });
    const table = page.getByRole('table', { name: 'Bills' });
    // The names keep 12rem each beside columns that hold "Bank transfer", "Partially Paid" and ten-character amounts.
    assert.equal(await table.evaluate((t) => getComputedStyle(t).minWidth), '936px');
    // The money figures keep their 30 px where four cards share the row.
    for (const width of [1280, 1600]) {
      await page.setViewportSize({ width, height: 800 });
      const sizes = await summary.locator('p.tabular').evaluateAll((figures) => figures.map((p) => getComputedStyle(p).fontSize));
      assert.deepEqual(sizes, ['30px', '30px', '30px'], `figures at ${width} px`);
    }
    await page.setViewportSize({ width: 1280, height: 800 });
    await shoot(page, 'payments', { settleMs: 150 });
    assert.deepEqual(errors, []);
  } catch (error) {
    await context?.pages()[0]?.screenshot({ path: path.join(artifacts, 'billing-failure.png') }).catch(() => undefined);
    throw error;
  } finally {
    await context?.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});
