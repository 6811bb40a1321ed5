// The tables keep every column wide enough for what it holds at 1024x768, 1280x800 and 1366x768:
// a name, a number, a date or a badge is never cut, a column too wide for the card is reached by
// scrolling the card sideways, and the top bar keeps one row from 1,280 px. The confirmation
// table turns into its cards where its columns do not fit, and a key stepping through a status
// stores nothing until the choice is settled.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { afterTwoFrames, apiClient, artifacts, openSignedIn, scrollUntil, setUpSalon, startServer } from './support.mjs';

const SIZES = [
  [1024, 768],
  [1280, 800],
  [1366, 768],
];
// Names as long as a salon's customers have them, a mobile number in the usual spacing, the
// longest badge texts and an amount of ten characters.
// One stylist for everyone, so each customer keeps her own hour: the core refuses a held time.
const HOURS = ['10:00 AM', '11:00 AM', '12:00 PM', '01:00 PM'];
const NAMES = ['Meenakshi Sundaram', 'Anjali Joshi Iyengar', 'Zoya Reddy', 'Priya Venkatesh Rao'];
const MOBILE = '98765 43210';

let work;
let server;
let api;
let context;
let page;
const problems = [];

const pad = (n) => String(n).padStart(2, '0');
const dayKey = (offset) => {
  const day = new Date();
  day.setDate(day.getDate() + offset);
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
};

before(async () => {
  await mkdir(artifacts, { recursive: true });
  work = await mkdtemp(path.join(tmpdir(), 'velmora-tables-'));
  server = await startServer(path.join(work, 'data'));
  api = apiClient(server.url);
  const session = await setUpSalon(api);
  for (const [i, name] of NAMES.entries()) {
    const mobile = `${MOBILE.slice(0, -1)}${i}`;
    await api.send('POST', '/api/data/customers', { id: `cust-${i}`, name, mobile, createdAt: new Date(2026, 0, 5).toISOString() });
    await api.send('POST', '/api/data/whatsapp_log', {
      id: `wa-${i}`, customerName: name, mobile, type: i % 2 ? 'appointment-confirmation' : 'bill', message: 'Hello',
      // A September afternoon: the longest month and the am/pm mark.
      date: new Date(2026, 8, 17, 16, 17).toISOString(), status: i % 2 ? 'sent' : 'failed', statusDetail: i % 2 ? '' : 'Could not open WhatsApp.',
    });
    await api.send('POST', '/api/data/bills', {
      id: `bill-${i}`, billNumber: '', customerName: name, mobile, staffName: 'Lakshmi Narayanan',
      items: [{ serviceId: 'svc-1', serviceName: 'Bridal package', price: 19_824.75 }], subtotal: 19_824.75, discount: 0, tax: 0,
      totalAmount: 19_824.75, date: dayKey(-i), paymentMethod: 'bank-transfer', paymentStatus: i % 2 ? 'partial' : 'paid',
      amountPaid: i % 2 ? 9_000 : 19_824.75, whatsappSent: false,
    });
    for (const [j, offset] of [0, 1, 3, -2].entries()) {
      await api.send('POST', '/api/data/appointments', {
        id: `ap-${i}-${j}`, clientName: name, mobile, service: 'Bridal package, Hair spa', stylist: 'Lakshmi Narayanan', date: dayKey(offset),
        time: HOURS[i], durationMinutes: 60, price: 19_824.75, status: 'confirmed', paymentMethod: 'cash', paymentStatus: 'partial',
      });
    }
  }
  ({ context, page } = await openSignedIn(path.join(work, 'profile'), server.url, session, (problem) => problems.push(problem), {
    viewport: { width: 1280, height: 800 },
  }));
});

after(async () => {
  await context?.close();
  await server?.stop();
  if (work) await rm(work, { recursive: true, force: true });
  assert.deepEqual(problems, []);
});

async function open(entry) {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: entry, exact: true }).click();
}

async function resize([width, height]) {
  await page.setViewportSize({ width, height });
  await afterTwoFrames(page);
}

/**
 * What the table cuts or hides: a cell or head whose text is wider than its box, a column with
 * no width, or one that the sticky actions column covers with the card scrolled to its far end.
 */
const faultsOf = (table) => {
  const faults = [];
  const cut = (element) => element.scrollWidth > element.clientWidth + 1;
  const heads = [...table.querySelectorAll('thead th')];
  for (const head of heads) {
    if (head.getBoundingClientRect().width < 24) faults.push(`column "${head.textContent}" is ${Math.round(head.getBoundingClientRect().width)} px wide`);
    if (cut(head)) faults.push(`head "${head.textContent}" is cut`);
  }
  const box = table.parentElement;
  box.scrollLeft = box.scrollWidth;
  for (const row of table.querySelectorAll('tbody tr[data-index]')) {
    const sticky = [...row.children].find((cell) => getComputedStyle(cell).position === 'sticky');
    const stickyLeft = sticky ? sticky.getBoundingClientRect().left : Infinity;
    [...row.children].forEach((cell, index) => {
      const name = heads[index]?.textContent ?? String(index);
      const inner = [...cell.querySelectorAll('*')].filter((element) => element.children.length === 0 && element.textContent.trim() !== '');
      for (const element of inner) if (cut(element)) faults.push(`${name}: "${element.textContent}" is cut`);
      if (cell !== sticky && cell.getBoundingClientRect().right > stickyLeft + 1) faults.push(`${name} lies under the actions`);
    });
  }
  box.scrollLeft = 0;
  return [...new Set(faults)];
};

for (const [entry, label] of [
  ['Customers', 'Customers'],
  ['WhatsApp', 'WhatsApp messages'],
  ['Payments', 'Bills'],
]) {
  test(`${entry}: every column keeps its content whole at 1024, 1280 and 1366 px`, async () => {
    await open(entry);
    const table = page.getByRole('table', { name: label });
    await table.getByText(NAMES[1], { exact: true }).first().waitFor();
    for (const size of SIZES) {
      await resize(size);
      assert.deepEqual(await table.evaluate(faultsOf), [], `${entry} at ${size.join('x')}: ${await table.evaluate(faultsOf)}`);
      if (entry === 'WhatsApp' && size[0] >= 1280) {
        // From 1,280 px the log needs no sideways scroll: no status pill waits under the actions.
        assert.equal(await table.evaluate((t) => t.parentElement.scrollWidth <= t.parentElement.clientWidth), true, `the log fits at ${size.join('x')}`);
      }
      await page.screenshot({ path: path.join(artifacts, `tables-${entry.toLowerCase()}-${size.join('x')}.png`) });
    }
  });
}

test('the profile drawer shows the whole spend at 1366x768', async () => {
  await open('Customers');
  await resize([1366, 768]);
  await page.getByRole('button', { name: new RegExp(`^${NAMES[1]}`) }).click();
  const spend = page.getByRole('dialog').locator('dt', { hasText: 'Spend' }).locator('xpath=following-sibling::dd');
  await spend.waitFor();
  assert.match(await spend.textContent(), /^₹[\d,.]+$/);
  assert.equal(await spend.evaluate((dd) => dd.scrollWidth <= dd.clientWidth), true, 'the spend is whole');
  await page.keyboard.press('Escape');
});

test('the top bar keeps one row at 1280 and 1366 px on every page', async () => {
  const nav = page.getByRole('navigation', { name: 'Admin pages' });
  const entries = await nav.getByRole('button').evaluateAll((buttons) => buttons.map((button) => button.textContent.trim()));
  for (const entry of entries.filter((text) => text !== '')) {
    await open(entry);
    await page.getByRole('heading', { level: 1, name: entry, exact: true }).waitFor();
    for (const size of SIZES.slice(1)) {
      await resize(size);
      const bar = await page.locator('header').first().evaluate((header) => {
        const shown = [...header.querySelectorAll('button, label, input')].filter((element) => element.getClientRects().length > 0);
        const middles = shown.map((element) => element.getBoundingClientRect().top + element.getBoundingClientRect().height / 2);
        const edge = header.getBoundingClientRect().right;
        return {
          rows: Math.round((Math.max(...middles) - Math.min(...middles)) / 20) + 1,
          past: shown.filter((element) => element.getBoundingClientRect().right > edge + 1).map((element) => element.textContent || element.ariaLabel),
          spills: [...header.querySelectorAll('*')].some((element) => element.scrollWidth > element.clientWidth + 1 && element.clientWidth > 0 && getComputedStyle(element).overflowX === 'visible'),
        };
      });
      assert.deepEqual(bar, { rows: 1, past: [], spills: false }, `the top bar of ${entry} at ${size.join('x')}`);
    }
  }
});

test('the confirmation table: a head per day, every column in reach at 1024x768, and a status stored only once settled', async () => {
  await open('Dashboard');
  const panel = page.getByRole('region', { name: 'Customer Confirmation' });
  await panel.getByText('Tomorrow', { exact: true }).first().waitFor();
  for (const size of SIZES) {
    await resize(size);
    const fit = await panel.evaluate((section) => {
      const edge = section.getBoundingClientRect().right;
      const out = [...section.querySelectorAll('*')].filter((el) => el.getBoundingClientRect().right > edge + 1).map((el) => el.tagName);
      const scrollers = [...section.querySelectorAll('*')].filter((el) => el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).overflowX !== 'visible');
      return { out: out.length, scrollers: scrollers.length };
    });
    assert.deepEqual(fit, { out: 0, scrollers: 0 }, `nothing of the panel lies past its edge at ${size.join('x')}`);
    // Every booking shows its payment badge whole.
    const badge = panel.getByText('Partially Paid', { exact: true }).first();
    assert.equal(await badge.evaluate((el) => el.scrollWidth <= el.clientWidth), true, `"Partially Paid" whole at ${size.join('x')}`);
    await page.screenshot({ path: path.join(artifacts, `tables-confirmation-${size.join('x')}.png`) });
  }
  // Today's bookings first, tomorrow's next, the coming days by name, then the past.
  const heads = panel.getByRole('columnheader', { name: /^(Today|Tomorrow|Earlier|[A-Z][a-z]+day, \d{1,2} [A-Z][a-z]+)$/ });
  await scrollUntil(page, panel.getByRole('columnheader', { name: 'Earlier', exact: true }));
  const names = await heads.allTextContents();
  assert.deepEqual([names[0], names[1], names.at(-1)], ['Today', 'Tomorrow', 'Earlier']);
  assert.match(names[2], /^[A-Z][a-z]+day, \d{1,2} [A-Z][a-z]+$/);
  await page.evaluate(() => window.scrollTo(0, 0));

  // A keyboard walk through the statuses: nothing is stored or sent on the way.
  await resize([1280, 800]);
  const select = panel.getByLabel(`Status of ${NAMES[0]}'s appointment`).first();
  await select.focus();
  for (let step = 0; step < 4; step += 1) await page.keyboard.press('ArrowDown');
  assert.equal(await select.inputValue(), 'no-show', 'four steps down from confirmed, past cancelled');
  const stored = async () => (await api.send('GET', '/api/data/appointments')).rows.find((row) => row.id === 'ap-0-0').status;
  const logged = async () => (await api.send('GET', '/api/data/whatsapp_log')).rows.filter((row) => row.type === 'appointment-cancellation').length;
  assert.equal(await stored(), 'confirmed');
  await page.keyboard.press('Enter');
  for (let tries = 0; tries < 100 && (await stored()) !== 'no-show'; tries += 1) await page.waitForTimeout(50);
  assert.equal(await stored(), 'no-show');
  assert.equal(await logged(), 0, 'no cancellation went out on the way');
});
