// A page on another loopback port is the same site as the app and shares its storage, so it
// must not be able to show the app, signed in or not, inside a frame of its own.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { artifacts, launchBrowser } from './support.mjs';

const url = process.env.VELMORA_URL;

/** A page on a free 127.0.0.1 port that frames `target`. */
async function framingPage(target) {
  const server = createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(
      `<!doctype html><title>Other site</title><p>Another site</p>` +
        `<iframe id="app" src="${target}" width="900" height="600"></iframe>`,
    );
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

test('a page on another loopback port cannot frame the app', async () => {
  assert.ok(url, 'VELMORA_URL names the server');
  const profile = await mkdtemp(path.join(tmpdir(), 'velmora-chromium-'));
  const context = await launchBrowser(profile);
  const other = await framingPage(url);
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    // The app itself opens in a window of its own.
    await page.goto(url, { waitUntil: 'networkidle' });
    await page.waitForSelector('#root > *');

    const framed = await context.newPage();
    const answers = [];
    framed.on('response', (response) => {
      if (response.url().startsWith(url)) answers.push(response);
    });
    await framed.goto(other.url, { waitUntil: 'networkidle' });
    await framed.getByText('Another site').waitFor();
    await mkdir(artifacts, { recursive: true });
    await framed.screenshot({ path: path.join(artifacts, 'framing-blocked.png') });

    // The browser asked and was told no: the frame never holds the app's page.
    assert.ok(answers.length > 0, 'the frame asked the app for its page');
    assert.equal(answers[0].headers()['x-frame-options'], 'DENY');
    assert.match(answers[0].headers()['content-security-policy'] ?? '', /frame-ancestors 'none'/);
    const frame = framed.frames().find((f) => f !== framed.mainFrame());
    assert.ok(frame, 'the frame element exists');
    assert.ok(!frame.url().startsWith(url), `the frame shows ${frame.url()}`);
    const appInFrame = await frame.locator('#root').count().catch(() => 0);
    assert.equal(appInFrame, 0, 'the app rendered inside the frame');
  } finally {
    await context.close();
    other.server.close();
    await rm(profile, { recursive: true, force: true });
  }
});
