// What every browser test needs: the built velmora-server and Debian's chromium.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const serverPath = path.resolve(
  here,
  process.env.VELMORA_SERVER ?? '../build/default/server/velmora-server',
);
const chromiumPath = process.env.VELMORA_CHROMIUM ?? '/usr/bin/chromium';
/** Where the screenshots go, to be looked at after a run. */
export const artifacts = process.env.VELMORA_E2E_ARTIFACTS ?? path.resolve(here, '../build/e2e-artifacts');

/** Starts velmora-server on `listen` with its own data folder; resolves once it accepts. */
export function startServer(dataDir, listen = '127.0.0.1:0') {
  return new Promise((resolve, reject) => {
    const child = spawn(serverPath, ['--listen', listen, '--data-dir', dataDir], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const lines = createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error('velmora-server did not start')), 30_000);
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`velmora-server ended with status ${code}`)));
    lines.once('line', (line) => {
      clearTimeout(timer);
      const match = /^Listening on (http:\/\/127\.0\.0\.1:(\d+))$/.exec(line);
      if (!match) return reject(new Error(`unexpected first line: ${line}`));
      resolve({
        child,
        url: match[1],
        port: match[2],
        /** Ends the server with SIGTERM and expects a clean exit. */
        async stop() {
          if (child.exitCode !== null) return;
          const ended = new Promise((done) => child.once('exit', done));
          child.kill('SIGTERM');
          assert.equal(await ended, 0, 'velmora-server ends cleanly');
        },
      });
    });
  });
}

/** Headless chromium with a fresh profile; it never fetches a browser of its own. */
export function launchBrowser(profileDir, options = {}) {
  return chromium.launchPersistentContext(profileDir, {
    executablePath: chromiumPath,
    headless: true,
    ...options,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-default-apps',
      '--disable-sync',
      '--no-first-run',
    ],
  });
}

// Calls the local API as the page does, keeping the session a setup or sign-in answers.
export function apiClient(url) {
  let token = null;
  return {
    session: null,
    async send(method, route, body) {
      const headers = { 'X-Velmora-Api': '1', Accept: 'application/json' };
      if (token) headers.Authorization = `Bearer ${token}`;
      if (body !== undefined) headers['Content-Type'] = 'application/json';
      const response = await fetch(new URL(route, url), { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
      const data = await response.json();
      assert.equal(response.status, 200, `${method} ${route}: ${JSON.stringify(data)}`);
      if (data.session) {
        token = data.session.token;
        this.session = data.session;
      }
      return data;
    },
  };
}

/** The owner most tests set the salon up with. */
export const LUNESSA_SETUP = { salonName: 'Lunessa', ownerName: 'Asha Rao', phone: '', userId: 'asha', password: 'Lunessa-2026' };

/** First-run setup through the API; answers the owner's session, which the client then keeps. */
export async function setUpSalon(api, setup = LUNESSA_SETUP) {
  const { session } = await api.send('POST', '/api/auth/setup', setup);
  return session;
}

/** Reports every page error and console error; `ignore` leaves out console texts a test expects. */
export function watchProblems(page, report, ignore = () => false) {
  page.on('pageerror', (error) => report(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' && !ignore(message.text())) report(`console: ${message.text()}`);
  });
}

/** Puts the session where the page keeps it (remembered or for this tab) before any script runs. */
export function keepSession(page, session) {
  return page.addInitScript(
    ([key, value, remembered]) => (remembered ? localStorage : sessionStorage).setItem(key, value),
    ['velmora-session', JSON.stringify(session), session.remembered],
  );
}

/** The app at `url` in a fresh browser signed in with `session`; page errors go to `report`. */
export async function openSignedIn(profileDir, url, session, report, options = {}) {
  const context = await launchBrowser(profileDir, options);
  const page = context.pages()[0] ?? (await context.newPage());
  watchProblems(page, report);
  await keepSession(page, session);
  await page.goto(url);
  return { context, page };
}

/** Waits until the page has drawn twice: a resize reaches the page's own handlers a frame or two later. */
export function afterTwoFrames(page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

/** Screenshots the page as `<name>-<width>x<height>.png` at each size, then goes back to 1280x800. */
export async function shoot(page, name, { sizes = [[1280, 800], [390, 844]], fullPage = false, top = false, settleMs = 0 } = {}) {
  for (const [width, height] of sizes) {
    await page.setViewportSize({ width, height });
    if (settleMs) await page.waitForTimeout(settleMs);
    if (top) await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: path.join(artifacts, `${name}-${width}x${height}.png`), fullPage, animations: 'disabled' });
  }
  await page.setViewportSize({ width: 1280, height: 800 });
  await afterTwoFrames(page);
}

/**
 * Long lists put only the rows near the view in the page: scrolls the window down a screen at a
 * time until `locator` is there (from the top again while the rows are still arriving), and
 * answers its first match scrolled into view.
 */
export async function scrollUntil(page, locator, { timeout = 30_000 } = {}) {
  const end = Date.now() + timeout;
  await page.evaluate(() => window.scrollTo(0, 0));
  while (Date.now() < end) {
    if ((await locator.count()) > 0) {
      await locator.first().scrollIntoViewIfNeeded();
      return locator.first();
    }
    const moved = await page.evaluate(() => {
      const before = window.scrollY;
      window.scrollBy(0, Math.round(window.innerHeight * 0.8));
      return window.scrollY !== before;
    });
    await page.waitForTimeout(moved ? 30 : 250);
    if (!moved) await page.evaluate(() => window.scrollTo(0, 0));
  }
  throw new Error(`${locator} did not come into the page within ${timeout} ms of scrolling`);
}
