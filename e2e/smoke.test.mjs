// The interface, served by velmora-server at VELMORA_URL, loads in Debian's chromium with no
// content-security-policy violation and no console error. The local API's own refusals (such as
// 401 before anyone signs in) are answers, not errors: the browser logs each as a failed
// resource, so those lines are checked as answers instead.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { launchBrowser } from './support.mjs';

const url = process.env.VELMORA_URL;

test('the interface loads from velmora-server cleanly', async () => {
  assert.ok(url, 'VELMORA_URL names the server');
  const profile = await mkdtemp(path.join(tmpdir(), 'velmora-chromium-'));
  const context = await launchBrowser(profile);
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    const problems = [];
    const isApi = (address) => new URL(address, url).pathname.startsWith('/api/');
    page.on('console', (message) => {
      if (message.type() !== 'error') return;
      const refusedAnswer = /^Failed to load resource: the server responded with a status of 4\d\d/;
      if (refusedAnswer.test(message.text()) && isApi(message.location().url)) return;
      problems.push(`console: ${message.text()}`);
    });
    page.on('response', (response) => {
      const type = response.headers()['content-type'] ?? '';
      if (isApi(response.url()) && response.request().headers()['x-velmora-api'] === '1') {
        if (type !== 'application/json') problems.push(`API answer ${response.url()} is ${type}`);
      } else if (response.status() !== 200) {
        problems.push(`${response.url()} answered ${response.status()}`);
      }
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) =>
      problems.push(`request failed: ${request.url()} ${request.failure()?.errorText ?? ''}`),
    );
    await page.exposeFunction('reportViolation', (text) => problems.push(`CSP: ${text}`));
    await page.addInitScript(() => {
      document.addEventListener('securitypolicyviolation', (event) => {
        window.reportViolation(`${event.violatedDirective} blocked ${event.blockedURI}`);
      });
    });

    const response = await page.goto(url, { waitUntil: 'networkidle' });
    assert.equal(response.status(), 200);
    assert.match(response.headers()['content-security-policy'] ?? '', /script-src 'self'/);
    await page.waitForSelector('#root > *');
    assert.equal(await page.title(), 'Velmora');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await rm(profile, { recursive: true, force: true });
  }
});
