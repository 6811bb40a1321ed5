// The checkout against the real loopback server: its payment paths answer the
// start page, so the checkout must end not-configured and never load a script.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { NOT_CONFIGURED_MESSAGE, startOnlinePayment } from './onlinePayment';

const serverPath = process.env.VELMORA_SERVER ?? resolve(__dirname, '../../../build/default/server/velmora-server');
const haveServer = existsSync(serverPath);

describe.runIf(haveServer)('online checkout on the loopback server', () => {
  let server: ChildProcess | undefined;
  let dataDir = '';
  let base = '';

  beforeAll(async () => {
    dataDir = mkdtempSync(join(tmpdir(), 'velmora-checkout-'));
    const child = spawn(serverPath, ['--listen', '127.0.0.1:0', '--data-dir', dataDir], { stdio: ['ignore', 'pipe', 'inherit'] });
    server = child;
    const firstLine = await new Promise<string>((done) => createInterface({ input: child.stdout! }).once('line', done));
    base = firstLine.replace('Listening on ', '').trim();
  }, 30_000);

  afterAll(() => {
    server?.kill('SIGTERM');
    rmSync(dataDir, { recursive: true, force: true });
  });

  it('ends with the not-configured sentence', async () => {
    const realFetch = globalThis.fetch;
    vi.stubGlobal('fetch', (path: string, init?: RequestInit) => realFetch(new URL(path, base), init));
    const answer = await realFetch(new URL('/api/payments/create-order', base), { method: 'POST', body: '{}' });
    expect(answer.status).toBe(200);
    expect(await answer.text()).toMatch(/<html/i);
    expect(await startOnlinePayment({ amount: 500, receipt: 'bill-1', customerName: 'Asha', customerContact: '9876543210' })).toEqual({
      ok: false,
      message: NOT_CONFIGURED_MESSAGE,
    });
  });
});
