import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '../../..');
// jsdom comes with the interface's locked packages.
const { JSDOM, VirtualConsole } = createRequire(join(root, 'app/package.json'))('jsdom');

// A page (of the app origin unless `url` says otherwise) with a host that answers each command
// with `reply(command, call)` ({ status, body }, or a promise of it), and the named scripts
// injected in order, as the web view does at document start.
export function newPage(reply, scripts, url = 'velmora://localhost/index.html') {
  const { window } = new JSDOM('<!doctype html><body></body>', {
    url,
    runScripts: 'outside-only',
    // jsdom cannot follow links; that is the web view's part.
    virtualConsole: new VirtualConsole().forwardTo(console, { jsdomErrors: 'none' }),
  });
  const calls = [];
  window.Headers = Headers;
  window.fetch = async (url, init) => {
    const call = {
      url,
      command: decodeURIComponent(String(url).replace(/^\/__ipc\//, '')),
      headers: new Headers(init.headers),
      body: init.body,
    };
    calls.push(call);
    const { status = 200, body = 'null' } = (await reply(call.command, call)) ?? {};
    return new Response(body, { status });
  };
  for (const name of scripts) {
    window.eval(readFileSync(join(root, 'host/scripts', name), 'utf8'));
  }
  return { window, calls };
}
