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

// Calls the local API as the page does, keeping the session token a setup or sign-in answers.
export function apiClient(url) {
  let token = null;
  return {
    async send(method, route, body) {
      const headers = { 'X-Velmora-Api': '1', Accept: 'application/json' };
      if (token) headers.Authorization = `Bearer ${token}`;
      if (body !== undefined) headers['Content-Type'] = 'application/json';
      const response = await fetch(new URL(route, url), { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
      const data = await response.json();
      assert.equal(response.status, 200, `${method} ${route}: ${JSON.stringify(data)}`);
      if (data.session) token = data.session.token;
      return data;
    },
  };
}
