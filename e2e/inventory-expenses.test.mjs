// The owner keeps stock and records expenses on a salon with a year of data: the Inventory and
// Expenses pages against a velmora-server of this test's own on a fresh data folder.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { apiClient, artifacts, openSignedIn, scrollUntil, setUpSalon, shoot, startServer } from './support.mjs';


const PRODUCTS = ['Argan oil serum', 'Keratin shampoo', 'Hair colour 5.0', 'Developer 20 vol', 'Nail polish remover', 'Wax strips', 'Face bleach', 'Henna powder'];
const BRANDS = ['Lumera', 'Kesh Care', 'Rangoli Pro', 'Silk & Co'];
const CATEGORIES = ['Rent', 'Electricity', 'Water', 'Salary', 'Products', 'Equipment', 'Maintenance', 'Marketing', 'Internet', 'Other'];

let work;
let server;
let context;
let page;
let api;
const problems = [];

const open = (label) => page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: label }).click();
const stored = async (table) => (await api.send('GET', `/api/data/${table}`)).rows;
const tile = (label) => page.getByRole('region', { name: 'Inventory summary' }).locator('div').filter({ hasText: new RegExp(`^${label}`, 'i') });

before(async () => {
  work = await mkdtemp(path.join(tmpdir(), 'velmora-invexp-'));
  await mkdir(artifacts, { recursive: true });
  server = await startServer(path.join(work, 'data'));
  api = apiClient(server.url);
  const session = await setUpSalon(api);
  // Sixty products and a year of expenses, as a salon has them after a while.
  const base = Date.UTC(2025, 0, 1);
  for (let n = 0; n < 60; n += 1) {
    await api.send('POST', '/api/data/inventory_items', {
      id: `inv-${base + n}`,
      product: `${PRODUCTS[n % PRODUCTS.length]} ${n + 1}`,
      brand: BRANDS[n % BRANDS.length],
      inStock: (n * 7) % 23,
      minStock: 4 + (n % 6),
      unitCost: 120 + ((n * 37) % 900) + 0.5,
      usedThisMonthValue: 0,
      retailSoldValue: 0,
    });
  }
  for (let n = 0; n < 240; n += 1) {
    const day = new Date(base + n * 36 * 3_600_000).toISOString().slice(0, 10);
    await api.send('POST', '/api/data/expenses', {
      id: `exp-${base + n}`,
      amount: 150 + ((n * 131) % 4800),
      date: day,
      category: CATEGORIES[n % CATEGORIES.length],
      details: `${CATEGORIES[n % CATEGORIES.length]} for ${day}`,
      ...(n % 3 === 0 ? { paidBy: 'Asha' } : {}),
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

test('the owner adds a product, books stock in, reorders, edits and removes one', async () => {
  await open('Inventory');
  const ledger = page.getByRole('table', { name: 'Stock ledger' });
  await scrollUntil(page, ledger.locator('[aria-rowindex="61"]'));
  await page.evaluate(() => window.scrollTo(0, 0));
  await shoot(page, 'inventory-ledger', { top: true });

  await page.getByRole('button', { name: 'Add product' }).click();
  await page.getByLabel('Product name').fill('Rose water toner');
  await page.getByLabel('Brand').fill('Kesh Care');
  await page.getByLabel('In stock', { exact: true }).fill('2');
  await page.getByLabel('Min stock', { exact: true }).fill('6');
  await page.getByLabel('Unit cost (₹)').fill('249,5');
  await shoot(page, 'inventory-form', { top: true });
  await page.getByRole('button', { name: 'Add product' }).click();
  await page.getByRole('status').filter({ hasText: 'Added "Rose water toner".' }).waitFor();

  const row = ledger.getByRole('row').filter({ hasText: 'Rose water toner' });
  await scrollUntil(page, row);
  await row.getByText('Reorder', { exact: true }).first().waitFor();
  page.once('dialog', (dialog) => {
    assert.equal(dialog.message(), 'Units of "Rose water toner" received');
    assert.equal(dialog.defaultValue(), '10');
    void dialog.accept('2.5');
  });
  await row.getByRole('button', { name: 'Stock in' }).click();
  await page.getByRole('status').filter({ hasText: '3 units of "Rose water toner" booked in.' }).waitFor();
  await row.getByRole('cell', { name: '5', exact: true }).waitFor();

  await row.getByRole('button', { name: 'Reorder' }).click();
  await row.getByRole('cell', { name: '16', exact: true }).waitFor();
  assert.equal(await row.getByRole('button', { name: 'Reorder' }).isDisabled(), true);

  await row.getByRole('button', { name: 'Edit Rose water toner' }).click();
  await page.getByLabel('Retail price (₹, optional)').fill('399');
  await page.getByRole('button', { name: 'Save changes' }).click();
  await page.getByRole('status').filter({ hasText: 'Saved "Rose water toner".' }).waitFor();
  const toner = (await stored('inventory_items')).find((item) => item.product === 'Rose water toner');
  assert.deepEqual(
    { ...toner, id: undefined },
    { id: undefined, product: 'Rose water toner', brand: 'Kesh Care', inStock: 16, minStock: 6, unitCost: 249.5, retailPrice: 399, usedThisMonthValue: 0, retailSoldValue: 0 },
  );

  page.once('dialog', (dialog) => {
    assert.equal(dialog.message(), 'Remove "Rose water toner" from inventory?');
    void dialog.accept();
  });
  // Editing scrolled the page up to the form.
  await scrollUntil(page, row);
  await row.getByRole('button', { name: 'Delete Rose water toner' }).click();
  await page.getByRole('status').filter({ hasText: 'Removed "Rose water toner".' }).waitFor();
  assert.equal((await stored('inventory_items')).length, 60);
});

test('the owner adds an expense and removes it, with totals by category', async () => {
  await open('Expenses');
  const list = page.getByRole('list', { name: 'Expenses' });
  // The first frame stops at the window's bottom edge; the rows past it follow while the page is
  // idle, so that a Tab or a short scroll never meets a gap.
  await page.waitForFunction(
    () => [...document.querySelectorAll('ul[aria-label="Expenses"] > li[aria-posinset]')].filter((row) => row.getBoundingClientRect().top >= window.innerHeight).length >= 10,
    undefined,
    { timeout: 5_000 },
  );
  await scrollUntil(page, list.locator('[aria-posinset="240"]'));
  await page.evaluate(() => window.scrollTo(0, 0));
  const before = (await stored('expenses')).reduce((sum, row) => sum + row.amount, 0);
  const totalText = (amount) => `Total: ₹${new Intl.NumberFormat('en-IN', { maximumFractionDigits: 3 }).format(amount)}`;
  await page.getByText(totalText(before)).waitFor();
  await shoot(page, 'expenses-list', { top: true });

  const today = new Date().toISOString().slice(0, 10);
  assert.equal(await page.getByLabel('Date').inputValue(), today);
  await page.getByLabel('Amount (₹)').fill('1500.5');
  await page.getByLabel('Category').selectOption('Rent');
  await page.getByLabel('Details').fill('Shop rent for the new wing');
  await page.getByLabel('Paid by').fill('  Asha  ');
  await page.getByLabel('Details').press('Enter');
  await page.getByRole('status').filter({ hasText: 'Expense added: Shop rent for the new wing.' }).waitFor();
  await page.getByText(totalText(before + 1500.5)).waitFor();
  assert.equal(await page.getByLabel('Category').inputValue(), 'Products');
  assert.equal(await page.getByLabel('Amount (₹)').inputValue(), '');
  assert.equal(await page.getByRole('button', { name: 'Add expense' }).isDisabled(), true);

  const entry = list.getByRole('listitem').first();
  await entry.getByText('Shop rent for the new wing').waitFor();
  await entry.getByText(/^Rent · \d{1,2} \w{3,4} \d{4} · Paid by Asha$/).waitFor();
  const saved = (await stored('expenses')).find((row) => row.details === 'Shop rent for the new wing');
  assert.deepEqual({ ...saved, id: undefined }, { id: undefined, amount: 1500.5, date: today, category: 'Rent', details: 'Shop rent for the new wing', paidBy: 'Asha' });

  page.once('dialog', (dialog) => {
    assert.equal(dialog.message(), 'Remove this expense?');
    void dialog.accept();
  });
  await entry.getByRole('button', { name: 'Delete Shop rent for the new wing' }).click();
  await page.getByRole('status').filter({ hasText: 'Expense removed: Shop rent for the new wing.' }).waitFor();
  await page.getByText(totalText(before)).waitFor();
  assert.equal((await stored('expenses')).length, 240);
  await shoot(page, 'expenses-after', { top: true });
});

test('on a 1024x768 laptop window the tiles, the ledger and the category bars fit', async () => {
  await page.setViewportSize({ width: 1024, height: 768 });
  try {
    await open('Inventory');
    const ledger = page.getByRole('table', { name: 'Stock ledger' });
    await scrollUntil(page, ledger.locator('[aria-rowindex="61"]'));
    await page.evaluate(() => window.scrollTo(0, 0));
    // A value cut with an ellipsis is wider inside than its box.
    const cut = await page.getByRole('region', { name: 'Inventory summary' }).locator('p[title]').evaluateAll((values) =>
      values.filter((value) => value.scrollWidth > value.clientWidth).map((value) => value.textContent),
    );
    assert.deepEqual(cut, []);
    const scrolls = await ledger.evaluate((table) => table.parentElement.scrollWidth > table.parentElement.clientWidth);
    assert.equal(scrolls, false, 'the ledger fits without sideways scrolling');
    const box = await ledger.getByRole('row').nth(1).getByRole('button', { name: /^Delete / }).boundingBox();
    assert.ok(box && box.x + box.width <= 1024, `the row's last action is in view: ${JSON.stringify(box)}`);

    await open('Expenses');
    await scrollUntil(page, page.getByRole('list', { name: 'Expenses' }).locator('[aria-posinset="240"]'));
    await page.evaluate(() => window.scrollTo(0, 0));
    // Every bar's track is as wide as the others, so the bars compare.
    const tracks = await page.locator('section', { hasText: 'By category' }).locator('span[aria-hidden="true"]').evaluateAll((bars) =>
      bars.map((bar) => Math.round(bar.getBoundingClientRect().width)),
    );
    assert.equal(tracks.length, 10);
    assert.equal(new Set(tracks).size, 1, `bar widths ${tracks.join(', ')}`);
    await shoot(page, 'inventory-expenses-laptop', { sizes: [[1024, 768]], top: true });
  } finally {
    await page.setViewportSize({ width: 1280, height: 800 });
  }
});

test('no page error or console error on the way', () => {
  assert.deepEqual(problems, []);
});
