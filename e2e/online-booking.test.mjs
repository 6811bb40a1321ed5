// The owner opens the Online booking tab of a salon whose device cannot reach the cloud service:
// the background run answers quietly, creating the page shows the core's sentence and breaks
// nothing. With the core's status answered as live in the browser, the tab shows the link and its
// QR code, and the poster the browser draws scans to that link. Runs on a server of its own.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import jsQR from '../app/node_modules/jsqr/dist/jsQR.js';
import { apiClient, artifacts, keepSession, launchBrowser, shoot, startServer, watchProblems } from './support.mjs';

const CLOUD_FAILURES = [
  'No internet connection.',
  'This device is not registered for online booking yet. Connect to the internet and try again.',
];
const LINK = 'https://book.velmora.test/s/willow-and-wax';

/** The QR code's square of the poster, read back by the browser that drew it. */
async function posterPixels(page, pngBase64) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 450;
    canvas.height = 450;
    const context = canvas.getContext('2d');
    context.drawImage(image, 150, 320, 900, 900, 0, 0, 450, 450);
    return { size: [image.naturalWidth, image.naturalHeight], data: Array.from(context.getImageData(0, 0, 450, 450).data) };
  }, pngBase64);
}

test('the Online booking tab without the cloud, and live with its QR poster', async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-online-booking-'));
  await mkdir(artifacts, { recursive: true });
  const server = await startServer(path.join(work, 'data'));
  const context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  try {
    const api = apiClient(server.url);
    const { session } = await api.send('POST', '/api/auth/setup', {
      salonName: 'Willow & Wax',
      ownerName: 'Asha Rao',
      phone: '',
      userId: 'asha',
      password: 'Willow-2026',
    });
    const page = context.pages()[0] ?? (await context.newPage());
    const problems = [];
    // The browser itself logs the failed answers of the cloud routes; they are what is tested here.
    watchProblems(page, (problem) => problems.push(problem), (text) => text.includes('502'));
    await keepSession(page, session);
    const firstRun = page.waitForResponse((response) => response.url().endsWith('/api/booking/run'));
    await page.goto(server.url);

    // The background run starts with the admin app; without the cloud it adds nothing and says nothing.
    const run = await firstRun;
    assert.equal(run.status(), 200);
    assert.deepEqual(await run.json(), { added: 0 });

    const sections = page.getByRole('navigation', { name: 'Settings sections' });
    await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'Settings' }).click();
    await sections.getByRole('button', { name: 'Online booking' }).click();
    await page.getByText('Your booking link is created the first time this device is connected to the internet.').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Save changes' }).count(), 0);

    const create = page.getByRole('button', { name: 'Create my booking page now' });
    await create.click();
    const alert = page.getByRole('alert');
    await alert.waitFor();
    assert.ok(CLOUD_FAILURES.includes((await alert.textContent()).trim()), `the core's sentence: ${await alert.textContent()}`);
    assert.ok(await create.isEnabled());
    // Still signed in: a cloud failure is not a lapsed session.
    await page.getByRole('navigation', { name: 'Admin pages' }).waitFor();
    // The side bar slides into its drawer when the window narrows.
    await shoot(page, 'online-booking-not-created', { fullPage: true, settleMs: 400 });
    await page.setViewportSize({ width: 1280, height: 800 });

    // The live view, with the core's status answered in the browser as a published page.
    await page.route('**/api/booking/status', (route) =>
      route.fulfill({
        status: 200,
        contentType: 'application/json',
        body: JSON.stringify({ enabled: true, turnedOff: false, publishedAt: '2026-03-05T10:00:00.000Z', lastPulledAt: null, url: LINK }),
      }),
    );
    await sections.getByRole('button', { name: 'Shop profile' }).click();
    await sections.getByRole('button', { name: 'Online booking' }).click();
    await page.getByRole('img', { name: `QR code for ${LINK}` }).waitFor();
    await page.getByText('last checked for bookings —', { exact: false }).waitFor();
    // A secondary button: medium weight, and the overlay tint under the pointer.
    const copy = page.getByRole('button', { name: 'Copy link' });
    assert.equal(await copy.evaluate((button) => getComputedStyle(button).fontWeight), '500');
    await copy.hover();
    const overlay = await page.evaluate(() => {
      const probe = document.body.appendChild(document.createElement('div'));
      probe.style.backgroundColor = 'var(--color-overlay)';
      const colour = getComputedStyle(probe).backgroundColor;
      probe.remove();
      return colour;
    });
    // Once the colour's transition has run; the two forms a browser writes a colour in are compared as numbers.
    await copy.evaluate((button, colour) => {
      const channels = (text) => {
        const numbers = (text.match(/[\d.]+/g) ?? []).map(Number);
        return text.startsWith('rgb') ? [...numbers.slice(0, 3).map((n) => n / 255), numbers[3] ?? 1] : numbers.slice(0, 4);
      };
      const settled = () => {
        const [want, got] = [channels(colour), channels(getComputedStyle(button).backgroundColor)];
        return want.length === 4 && want.every((n, i) => Math.abs(n - (got[i] ?? -1)) < 0.005);
      };
      return new Promise((resolve, reject) => {
        const until = Date.now() + 2_000;
        const poll = () => (settled() ? resolve() : Date.now() > until ? reject(new Error(getComputedStyle(button).backgroundColor)) : requestAnimationFrame(poll));
        poll();
      });
    }, overlay);

    const downloading = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Download QR poster' }).click();
    const download = await downloading;
    assert.equal(download.suggestedFilename(), 'willow-wax-booking-qr.png');
    await page.getByText('QR poster ready — print it for your counter.').waitFor();
    await download.saveAs(path.join(artifacts, 'online-booking-poster.png'));
    const png = await readFile(path.join(artifacts, 'online-booking-poster.png'));
    const { size, data } = await posterPixels(page, png.toString('base64'));
    assert.deepEqual(size, [1200, 1600]);
    assert.equal(jsQR(Uint8ClampedArray.from(data), 450, 450)?.data, LINK);

    // "Check now" reaches the core, which cannot reach the cloud: the sentence replaces the message.
    await page.getByRole('button', { name: 'Check now' }).click();
    await alert.waitFor();
    assert.ok(CLOUD_FAILURES.includes((await alert.textContent()).trim()));
    assert.equal(await page.getByText('QR poster ready — print it for your counter.').count(), 0);

    await shoot(page, 'online-booking-live', { fullPage: true, settleMs: 400 });
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});
