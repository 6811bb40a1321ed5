import { newPage } from './load_scripts.js';

describe('the bridge', () => {
  function page(answers) {
    return newPage((command) => answers[command], ['bridge.js']);
  }

  it('sends JSON arguments to the command path and answers the JSON result', async () => {
    const { window, calls } = page({ 'plugin:dialog|save': { body: '"/home/salon/bill.pdf"' } });
    const path = await window.__VELMORA_HOST__.invoke('plugin:dialog|save', {
      options: { defaultPath: 'bill.pdf' },
    });
    expect(path).toBe('/home/salon/bill.pdf');
    expect(calls[0].url).toBe('/__ipc/plugin%3Adialog%7Csave');
    expect(calls[0].headers.get('Content-Type')).toBe('application/json');
    expect(JSON.parse(calls[0].body)).toEqual({ options: { defaultPath: 'bill.pdf' } });
  });

  it('answers nothing for a null answer', async () => {
    const { window } = page({ 'plugin:opener|open_url': { body: 'null' } });
    await expect(
      window.__VELMORA_HOST__.invoke('plugin:opener|open_url', { url: 'https://x.in' }),
    ).resolves.toBeUndefined();
  });

  it('sends raw bytes as the body with the headers given', async () => {
    const { window, calls } = page({ 'plugin:fs|write_file': { body: 'null' } });
    const bytes = new window.Uint8Array([0, 1, 2, 255]).subarray(1, 3);
    await window.__VELMORA_HOST__.invoke('plugin:fs|write_file', bytes, {
      headers: { path: '%2Ftmp%2Fa.pdf', options: 'undefined' },
    });
    const { headers, body } = calls[0];
    expect(headers.get('Content-Type')).toBe('application/octet-stream');
    expect(headers.get('path')).toBe('%2Ftmp%2Fa.pdf');
    expect(headers.get('options')).toBe('undefined');
    expect([...new Uint8Array(body.buffer, body.byteOffset, body.byteLength)]).toEqual([1, 2]);
  });

  it('never sends a Blob, which would crash the web view', async () => {
    const { window, calls } = page({ 'plugin:fs|write_file': { body: 'null' } });
    await expect(
      window.__VELMORA_HOST__.invoke('plugin:fs|write_file', new window.Blob(['x'])),
    ).rejects.toMatch('ArrayBuffer');
    expect(calls).toHaveLength(0);
  });

  it("rejects with the host's error text", async () => {
    const refusal = 'Command plugin:fs|read_file is not allowed.';
    const { window } = page({ 'plugin:fs|read_file': { status: 403, body: JSON.stringify(refusal) } });
    await expect(window.__VELMORA_HOST__.invoke('plugin:fs|read_file', {})).rejects.toBe(refusal);
  });

  it('keeps the transport it found, whatever the page does later', async () => {
    const { window, calls } = page({ 'plugin:app|version': { body: '"1.0.4"' } });
    window.fetch = () => Promise.reject(new Error('rerouted'));
    await expect(window.__VELMORA_HOST__.invoke('plugin:app|version')).resolves.toBe('1.0.4');
    expect(calls).toHaveLength(1);
    window.eval('window.__VELMORA_HOST__ = {}');
    expect(typeof window.__VELMORA_HOST__.invoke).toBe('function');
  });

  it.each(['https://evil.example/', 'velmora://localhost.evil/', 'file:///index.html'])(
    'is not defined in a page of %s',
    (url) => {
      const { window } = newPage(() => ({}), ['bridge.js', 'dialog.js', 'opener.js'], url);
      expect(window.__VELMORA_HOST__).toBeUndefined();
    },
  );
});

describe('event channels', () => {
  it('hands messages over in number order and forgets the channel after the end mark', () => {
    const { window } = newPage(() => ({}), ['bridge.js']);
    const { channel: openChannel, __deliver: deliver } = window.__VELMORA_HOST__;
    const seen = [];
    const channel = openChannel((message) => seen.push(message));
    expect(JSON.stringify({ onEvent: channel })).toBe(`{"onEvent":"__CHANNEL__:${channel.id}"}`);

    deliver(channel.id, { index: 2, message: 'c' });
    deliver(channel.id, { index: 0, message: 'a' });
    expect(seen).toEqual(['a']);
    deliver(channel.id, { index: 4, end: true });
    deliver(channel.id, { index: 1, message: 'b' });
    deliver(channel.id, { index: 1, message: 'b again' });
    expect(seen).toEqual(['a', 'b', 'c']);
    deliver(channel.id, { index: 3, message: 'd' });
    expect(seen).toEqual(['a', 'b', 'c', 'd']);
    deliver(channel.id, { index: 5, message: 'late' });
    expect(seen).toEqual(['a', 'b', 'c', 'd']);
  });

  it('keeps channels apart', () => {
    const { window } = newPage(() => ({}), ['bridge.js']);
    const { channel: openChannel, __deliver: deliver } = window.__VELMORA_HOST__;
    const first = [];
    const second = [];
    const one = openChannel((m) => first.push(m));
    const two = openChannel((m) => second.push(m));
    deliver(two.id, { index: 0, message: 2 });
    deliver(one.id, { index: 0, message: 1 });
    expect(first).toEqual([1]);
    expect(second).toEqual([2]);
  });
});
