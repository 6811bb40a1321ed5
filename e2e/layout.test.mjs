// How the screens fit the window at 1280x800, 1024x768, 800x600 and on a 390x844 phone: the
// primary buttons in view without scrolling, every page title whole in the owner's top bar, the side bar pinned,
// the drawer closed by Escape, and every page change starting at the top.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { afterTwoFrames, artifacts, launchBrowser, startServer, watchProblems } from './support.mjs';

const SIZES = { wide: [1280, 800], laptop: [1024, 768], short: [800, 600], phone: [390, 844], hd: [1366, 768] };

let work;
let server;
let context;
let page;
const problems = [];

async function size(name) {
  const [width, height] = SIZES[name];
  await page.setViewportSize({ width, height });
  // The pinned side bar takes its height from the resize event, which a slow machine delivers a frame or two later.
  await afterTwoFrames(page);
  // Going from the drawer to the pinned bar slides it in: a click during the slide can miss its entry.
  await page.evaluate(() => {
    const slides = document.getAnimations().filter((running) => running instanceof CSSTransition);
    return Promise.all(slides.map((slide) => slide.finished.catch(() => undefined)));
  });
}

async function shoot(name, sizeName) {
  const [width, height] = SIZES[sizeName];
  await page.screenshot({ path: path.join(artifacts, `layout-${name}-${width}x${height}.png`), animations: 'disabled' });
}

/** The element lies wholly inside the window as it is, without any scrolling. */
async function inView(locator, what) {
  const [width, height] = [page.viewportSize().width, page.viewportSize().height];
  const box = await locator.boundingBox();
  const scrolled = await page.evaluate(() => window.scrollY);
  assert.ok(box, `${what} is shown`);
  assert.equal(scrolled, 0, `${what}: the window is not scrolled`);
  assert.ok(box.y >= 0 && box.y + box.height <= height && box.x >= 0 && box.x + box.width <= width, `${what} in view at ${width}x${height}: ${JSON.stringify(box)}`);
}

const heading = (name) => page.getByRole('heading', { level: 1, name, exact: true });

/** The element's opacity settles at `value` (buttons fade in and out). */
async function settlesAt(locator, value) {
  let seen;
  for (let i = 0; i < 40; i += 1) {
    seen = await locator.evaluate((el) => getComputedStyle(el).opacity);
    if (seen === value) return seen;
    await page.waitForTimeout(50);
  }
  return seen;
}

before(async () => {
  await mkdir(artifacts, { recursive: true });
  work = await mkdtemp(path.join(tmpdir(), 'velmora-layout-'));
  server = await startServer(path.join(work, 'data'));
  context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  page = context.pages()[0] ?? (await context.newPage());
  watchProblems(page, (problem) => problems.push(problem), (text) => /status of 401/.test(text));
});

after(async () => {
  await context?.close();
  await server?.stop();
  await rm(work, { recursive: true, force: true });
  assert.deepEqual(problems, []);
});

test('the first-run form shows "Create salon" without scrolling', async () => {
  await page.goto(server.url);
  await heading('Set up your salon').waitFor();
  for (const name of ['short', 'phone', 'wide']) {
    await size(name);
    await inView(page.getByRole('button', { name: 'Create salon' }), `"Create salon" (${name})`);
    await shoot('setup', name);
    // Two fields share a row only from 640 px; on a phone each has the whole width.
    const pin = await page.getByLabel('PIN or password').boundingBox();
    const repeat = await page.getByLabel('Repeat it').boundingBox();
    const paired = Math.abs(pin.y - repeat.y) < 1;
    assert.equal(paired, SIZES[name][0] >= 640, `PIN fields paired at ${name}: ${JSON.stringify({ pin, repeat })}`);
    const placeholderFits = await page.getByLabel('PIN or password').evaluate((input) => {
      const probe = document.createElement('span');
      probe.style.font = getComputedStyle(input).font;
      probe.textContent = input.placeholder;
      document.body.appendChild(probe);
      const room = input.clientWidth - parseFloat(getComputedStyle(input).paddingLeft) - parseFloat(getComputedStyle(input).paddingRight);
      const fits = probe.getBoundingClientRect().width <= room;
      probe.remove();
      return fits;
    });
    // Where the pair shares a row of the narrow form panel the Part's own layout cuts it; stacked it is whole.
    if (!paired) assert.ok(placeholderFits, `"At least 4 characters" is whole at ${name}`);
  }
  const create = page.getByRole('button', { name: 'Create salon' });
  await create.evaluate((el) => (el.disabled = true));
  assert.equal(await settlesAt(create, '0.6'), '0.6', 'a disabled "Create salon" at 60 %');
  await create.evaluate((el) => (el.disabled = false));
  await page.getByLabel('Salon name').fill('Willow & Wax');
  await page.getByLabel('Owner name').fill('Asha Rao');
  await page.getByLabel('PIN or password').fill('582914');
  await page.getByLabel('Repeat it').fill('582914');
  await page.getByRole('button', { name: 'Create salon' }).click();
  await heading('Dashboard').waitFor();
});

const TITLES = [
  'Dashboard', 'Book Appointments', 'Billing / POS', 'Customers', 'Staff / Stylists', 'Services', 'Inventory',
  'Offers & Membership', 'Gallery', 'Customer Feedback', 'Expenses', 'Payments', 'Reports & Analytics', 'WhatsApp', 'Settings',
];
// The shortest and the longest title.
const SHOTS = { Dashboard: 'dashboard', 'Reports & Analytics': 'reports' };

/** The title is whole on one line, and every item of the bar is inside the window. */
async function barFits(title, sizeName) {
  const bar = page.locator('header').first();
  const where = `"${title}" at ${sizeName}`;
  const fit = await heading(title).evaluate((el) => ({
    cut: el.scrollWidth > el.clientWidth,
    lines: Math.round(el.getBoundingClientRect().height / parseFloat(getComputedStyle(el).lineHeight)),
  }));
  assert.deepEqual(fit, { cut: false, lines: 1 }, `title of ${where}`);
  assert.ok(await bar.evaluate((el) => el.scrollWidth <= el.clientWidth), `top bar overflows for ${where}`);
  for (const label of ['Back to entry screen', 'Notifications', 'Log out']) {
    await inView(page.getByRole('button', { name: label }), `${label} for ${where}`);
  }
  await inView(page.getByLabel('View as'), `View as for ${where}`);
}

test('the owner\'s top bar wraps instead of cutting a title at 1280, 1024 and 800, and the side bar stays pinned', async () => {
  const nav = page.getByRole('navigation', { name: 'Admin pages' });
  for (const title of [...TITLES, 'Admin Panel']) {
    await size('wide');
    if (title === 'Admin Panel') await page.getByRole('button', { name: 'Admin access' }).click();
    else await nav.getByRole('button', { name: title, exact: true }).click();
    await heading(title).waitFor();
    for (const name of ['wide', 'laptop', 'short']) {
      await size(name);
      await barFits(title, name);
      if (SHOTS[title]) await shoot(`topbar-${SHOTS[title]}`, name);
    }
  }
  await size('wide');
  assert.ok(await page.getByRole('searchbox', { name: 'Search' }).isVisible());
  const name = page.getByText('Willow & Wax', { exact: true });
  assert.ok(await name.evaluate((el) => el.scrollWidth <= el.clientWidth), 'the salon name is not cut');

  await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'Settings' }).click();
  await heading('Settings').waitFor();
  await page.getByLabel('Salon name').waitFor();
  await inView(page.getByRole('button', { name: 'Log out' }), 'Log out on Settings');
  const card = page.getByText('Shop status', { exact: true });
  for (const scrolled of [false, true]) {
    if (scrolled) await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    const box = await card.boundingBox();
    assert.ok(box.y >= 0 && box.y + box.height <= 800, `shop status card in view (scrolled: ${scrolled}) at ${box.y}`);
  }
  await shoot('settings-scrolled', 'wide');
});

test('the side bar keeps every entry reachable and its status card in view on short windows', async () => {
  const nav = page.getByRole('navigation', { name: 'Admin pages' });
  const below = page.locator('[data-edge="below"]');
  await page.evaluate(() => window.scrollTo(0, 0));
  assert.ok(await page.getByRole('status').filter({ hasText: /backup/i }).isVisible(), 'the backup banner shows');
  for (const name of ['hd', 'wide']) {
    await size(name);
    const [, height] = SIZES[name];
    const card = await page.getByText('Shop status', { exact: true }).boundingBox();
    assert.ok(card.y + card.height <= height, `shop status card in view under the banner at ${name}: ${card.y}`);
    const last = nav.getByRole('button', { name: 'Settings', exact: true });
    const hidden = await nav.evaluate((el) => el.scrollHeight > el.clientHeight);
    if (hidden) {
      // The shadow says there is more, until the bar has been scrolled to its end.
      assert.equal(await below.evaluate((el) => getComputedStyle(el).opacity), '1', `shadow over the hidden entries at ${name}`);
      await shoot('sidebar-unscrolled', name);
      await nav.hover();
      await page.mouse.wheel(0, 600);
      await page.waitForFunction(() => {
        const list = document.querySelector('nav[aria-label="Admin pages"]');
        return list && list.scrollTop + list.clientHeight >= list.scrollHeight - 1;
      });
      await page.waitForFunction(() => getComputedStyle(document.querySelector('[data-edge="below"]')).opacity === '0');
    }
    const entry = await last.boundingBox();
    const list = await nav.boundingBox();
    assert.ok(entry.y >= list.y && entry.y + entry.height <= list.y + list.height, `Settings in view in the bar at ${name}`);
    const cardNow = await page.getByText('Shop status', { exact: true }).boundingBox();
    assert.ok(entry.y + entry.height <= cardNow.y, `Settings above the status card at ${name}: ${entry.y + entry.height} > ${cardNow.y}`);
    await shoot('sidebar', name);
    await nav.evaluate((el) => el.scrollTo(0, 0));
  }
  await size('wide');
});

test('"Create account" waits at 40 % and the salon name is whole in the phone drawer', async () => {
  await size('wide');
  await page.getByRole('button', { name: 'Admin access' }).click();
  await heading('Admin Panel').waitFor();
  const create = page.getByRole('button', { name: 'Create account' });
  assert.ok(await create.isDisabled());
  assert.equal(await settlesAt(create, '0.4'), '0.4');
  await size('phone');
  await page.getByRole('button', { name: 'Open navigation' }).click();
  const drawer = page.getByRole('complementary', { name: 'Navigation' });
  const name = drawer.getByText('Willow & Wax', { exact: true });
  await name.waitFor();
  assert.ok(await name.evaluate((el) => el.scrollWidth <= el.clientWidth), `the salon name is cut in the drawer by ${await name.evaluate((el) => el.scrollWidth - el.clientWidth)} px`);
  await shoot('drawer-name', 'phone');
  await page.keyboard.press('Escape');
  await size('wide');
});

test('a page change starts at the top', async () => {
  await size('short');
  await page.getByRole('button', { name: 'Open navigation' }).click();
  await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'Settings' }).click();
  await heading('Settings').waitFor();
  await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
  assert.ok((await page.evaluate(() => window.scrollY)) > 0, 'the settings page scrolls at 800x600');
  await page.getByRole('button', { name: 'Open navigation' }).click();
  await page.getByRole('button', { name: 'Admin access' }).click();
  await heading('Admin Panel').waitFor();
  assert.equal(await page.evaluate(() => window.scrollY), 0);
});

test('the navigation drawer works from the keyboard and Escape closes it', async () => {
  await size('short');
  const menu = page.getByRole('button', { name: 'Open navigation' });
  await menu.focus();
  await page.keyboard.press('Enter');
  const drawer = page.getByRole('complementary', { name: 'Navigation' });
  await page.getByRole('navigation', { name: 'Admin pages' }).waitFor();
  assert.ok(await drawer.evaluate((el) => el.contains(document.activeElement)), 'focus moved into the drawer');
  await shoot('drawer', 'short');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => getComputedStyle(document.querySelector('aside')).visibility === 'hidden');
  assert.ok(await menu.evaluate((el) => el === document.activeElement), 'focus is back on the menu button');
});

test('on a phone the admin app and the sign-in form fit', async () => {
  await size('phone');
  await page.getByRole('button', { name: 'Open navigation' }).click();
  await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'Dashboard' }).click();
  await heading('Dashboard').waitFor();
  await shoot('dashboard', 'phone');
  await page.getByRole('button', { name: 'Log out' }).click();
  await heading('Sign in').waitFor();
  await page.getByRole('button', { name: /Staff \/ Admin Login/ }).click();
  for (const name of ['phone', 'short']) {
    await size(name);
    await inView(page.getByRole('button', { name: 'Sign In' }), `"Sign In" (${name})`);
    await shoot('sign-in', name);
  }
  const signIn = page.getByRole('button', { name: 'Sign In' });
  await signIn.evaluate((el) => (el.disabled = true));
  assert.equal(await settlesAt(signIn, '0.6'), '0.6', 'a disabled "Sign In" at 60 %');
  await signIn.evaluate((el) => (el.disabled = false));
});
