// First-run setup, accounts, sign-in and sessions, against a velmora-server of this test's own
// on a fresh data folder, so that it can be restarted on the same port (same page origin).
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { artifacts, launchBrowser, shoot, startServer } from './support.mjs';


const OWNER = { userId: 'owner', pin: '582914' };
const STAFF = { userId: 'sam.k', name: 'Sam Kumar', password: 'plait-4729' };
const STAFF_NAV = ['Dashboard', 'Book Appointments', 'Customers', 'Staff / Stylists', 'Services'];
const RECEPTIONIST_NAV = ['Dashboard', 'Book Appointments', 'Billing / POS', 'Customers', 'Offers & Membership', 'Customer Feedback', 'Payments'];

let work;
let server;
let context;
let page;
let problems = [];
// While the server is deliberately down, the open page's requests fail; that is no fault.
let serverDown = false;

async function stopServer() {
  await server.stop();
}

/** Restarts the server on the same port (the same page origin) and reloads the page. */
async function restartAndReload(expectedHeading) {
  serverDown = true;
  await stopServer();
  server = await startServer(path.join(work, 'data'), `127.0.0.1:${server.port}`);
  await page.reload();
  await heading(expectedHeading).waitFor();
  serverDown = false;
}

const heading = (name) => page.getByRole('heading', { level: 1, name, exact: true });
/** The side bar's entries once it shows `count` of them: a change of role or of size lands a frame or more later. */
async function navEntriesOf(count) {
  const entries = page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button');
  for (let tries = 0; tries < 50 && (await entries.count()) !== count; tries += 1) await page.waitForTimeout(100);
  return entries.allTextContents();
}

async function signIn(userId, password, { remember = false } = {}) {
  await page.getByRole('button', { name: /Staff \/ Admin Login/ }).click();
  await page.getByLabel('User ID').fill(userId);
  await page.getByLabel('Password', { exact: true }).fill(password);
  if (remember) await page.getByLabel('Remember me').check();
  await page.getByRole('button', { name: 'Sign In' }).click();
}

async function signOut() {
  await page.getByRole('button', { name: 'Log out' }).click();
  await heading('Sign in').waitFor();
}

before(async () => {
  await mkdir(artifacts, { recursive: true });
  work = await mkdtemp(path.join(tmpdir(), 'velmora-entry-'));
  server = await startServer(path.join(work, 'data'));
  context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  page = context.pages()[0] ?? (await context.newPage());
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    // A refused sign-in and a reload without a session answer 401/429 by design.
    const expected = /status of 40[13]|status of 429/.test(message.text());
    if (message.type() === 'error' && !expected && !serverDown) {
      problems.push(`console: ${message.text()}`);
    }
  });
});

after(async () => {
  await context?.close();
  if (server) await stopServer();
  if (work) await rm(work, { recursive: true, force: true });
});

test('first-run setup lands the owner in the admin app', async () => {
  await page.goto(server.url);
  await heading('Set up your salon').waitFor();
  assert.equal(await page.getByLabel('Owner login ID').inputValue(), 'owner');
  await shoot(page, 'setup', { sizes: [[1280, 800], [800, 600]], fullPage: true });
  await page.getByLabel('Salon name').fill('Willow Studio');
  await page.getByLabel('Owner name').fill('Asha Rao');
  await page.getByLabel('PIN or password').fill(OWNER.pin);
  await page.getByLabel('Repeat it').fill(OWNER.pin);
  await page.getByRole('button', { name: 'Create salon' }).click();
  await heading('Dashboard').waitFor();
  assert.equal((await navEntriesOf(15)).length, 15);
  await shoot(page, 'admin-owner', { sizes: [[1280, 800], [800, 600]], fullPage: true });
});

test('the owner adds a staff account', async () => {
  await page.getByRole('button', { name: 'Admin access' }).click();
  await heading('Admin Panel').waitFor();
  await page.getByLabel('User ID').fill(STAFF.userId);
  await page.getByLabel('Name').fill(STAFF.name);
  await page.getByLabel('Role').selectOption('staff');
  await page.getByLabel('Password').fill(STAFF.password);
  await page.getByRole('button', { name: 'Create account' }).click();
  await page.getByRole('row', { name: new RegExp(STAFF.name) }).waitFor();
  assert.equal(await page.getByLabel('User ID').inputValue(), '');
  // Every head and cell, the creation dates included, is shown whole at this width.
  const cut = await page.getByRole('table', { name: 'User accounts' }).locator('th, td .truncate').evaluateAll((cells) =>
    cells.filter((cell) => cell.scrollWidth > cell.clientWidth || cell.clientWidth === 0).map((cell) => cell.textContent),
  );
  assert.deepEqual(cut, []);
  await shoot(page, 'user-accounts', { sizes: [[1280, 800], [800, 600], [390, 844]], fullPage: true });
});

test('after signing out, the staff account sees only its modules', async () => {
  await signOut();
  await shoot(page, 'entry', { sizes: [[1280, 800], [800, 600]], fullPage: true });
  await signIn(STAFF.userId, STAFF.password);
  await heading('Dashboard').waitFor();
  assert.deepEqual(await navEntriesOf(STAFF_NAV.length), STAFF_NAV);
  assert.equal(await page.getByLabel('View as').count(), 0);
  await shoot(page, 'admin-staff', { sizes: [[1280, 800], [800, 600]], fullPage: true });
  await page.setViewportSize({ width: 800, height: 600 });
  await page.getByRole('button', { name: 'Open navigation' }).click();
  await page.screenshot({ path: path.join(artifacts, 'drawer-800x600.png'), animations: 'disabled' });
  await page.getByRole('button', { name: 'Close navigation' }).first().click();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signOut();
});

test('six wrong PINs show the throttle message', async () => {
  await signIn(STAFF.userId, '000000');
  const message = page.getByText(/Invalid ID or PIN \/ password\.|Too many sign-in attempts/);
  await message.waitFor();
  for (let attempt = 2; attempt <= 6; attempt += 1) {
    await page.getByLabel('Password', { exact: true }).fill(`00000${attempt}`);
    await page.getByRole('button', { name: 'Sign In' }).click();
    await page.getByRole('button', { name: 'Sign In' }).waitFor();
    await message.waitFor();
  }
  await page.getByText('Too many sign-in attempts for this account. Try again in 15 minutes.').waitFor();
  assert.equal(await page.getByLabel('User ID').inputValue(), STAFF.userId);
  await shoot(page, 'throttled', { sizes: [[1280, 800], [800, 600]], fullPage: true });
  await page.getByRole('button', { name: 'Back to sign-in options' }).click();
});

test('a remembered session survives a reload and a server restart', async () => {
  await signIn(OWNER.userId, OWNER.pin, { remember: true });
  await heading('Dashboard').waitFor();
  await page.reload();
  await heading('Dashboard').waitFor();
  await restartAndReload('Dashboard');
  await signOut();
});

test('a plain session survives a reload only', async () => {
  await signIn(OWNER.userId, OWNER.pin);
  await heading('Dashboard').waitFor();
  await page.reload();
  await heading('Dashboard').waitFor();
  await restartAndReload('Sign in');
});

test("the owner's View as changes the navigation", async () => {
  await signIn(OWNER.userId, OWNER.pin);
  await heading('Dashboard').waitFor();
  await page.getByLabel('View as').selectOption('receptionist');
  assert.deepEqual(await navEntriesOf(RECEPTIONIST_NAV.length), RECEPTIONIST_NAV);
  await shoot(page, 'view-as-receptionist', { sizes: [[1280, 800], [800, 600]], fullPage: true });
  await page.getByLabel('View as').selectOption('owner');
  assert.equal((await navEntriesOf(15)).length, 15);
  assert.deepEqual(problems, []);
});
