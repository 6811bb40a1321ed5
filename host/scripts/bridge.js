// The page's way to the host's native commands: window.__VELMORA_HOST__.invoke.
// A command is a same-origin POST to /__ipc/<command>; host-to-page messages arrive through
// __deliver, which the host evaluates in the page.
(() => {
  'use strict';
  const { protocol, host: place } = window.location;
  if (window !== window.top || protocol !== 'velmora:' || place !== 'localhost') return;
  if (window.__VELMORA_HOST__) return;

  // Taken before any page script runs, so the page cannot reroute commands.
  const send = window.fetch.bind(window);
  const channels = new Map();
  let lastChannelId = 0;

  class Channel {
    constructor(onmessage) {
      lastChannelId += 1;
      this.id = lastChannelId;
      this.onmessage = typeof onmessage === 'function' ? onmessage : () => {};
      this.next = 0;
      this.waiting = new Map();
      channels.set(this.id, this);
    }

    toJSON() {
      return `__CHANNEL__:${this.id}`;
    }
  }

  // Messages are numbered from 0; they reach the handler in that order whatever order they
  // arrive in, and the channel is forgotten once the end mark's turn comes.
  function deliver(id, packet) {
    const channel = channels.get(id);
    if (!channel || !packet || !Number.isInteger(packet.index) || packet.index < channel.next) {
      return;
    }
    channel.waiting.set(packet.index, packet);
    while (channel.waiting.has(channel.next)) {
      const current = channel.waiting.get(channel.next);
      channel.waiting.delete(channel.next);
      channel.next += 1;
      if (current.end) {
        channels.delete(id);
        return;
      }
      try {
        channel.onmessage(current.message);
      } catch (error) {
        console.error('[host]', error);
      }
    }
  }

  function isBytes(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  }

  async function invoke(command, args = {}, options = {}) {
    // A Blob body crashes the web view before the host could refuse it.
    if (typeof Blob !== 'undefined' && args instanceof Blob) {
      throw 'Files go to the host as an ArrayBuffer or a Uint8Array.';
    }
    const headers = new Headers(options && options.headers ? options.headers : {});
    let body;
    if (isBytes(args)) {
      headers.set('Content-Type', 'application/octet-stream');
      body = args instanceof ArrayBuffer ? args : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    } else {
      headers.set('Content-Type', 'application/json');
      body = JSON.stringify(args === undefined ? {} : args);
    }
    let response;
    try {
      response = await send(`/__ipc/${encodeURIComponent(command)}`, { method: 'POST', headers, body });
    } catch (error) {
      throw String(error && error.message ? error.message : error);
    }
    const text = await response.text();
    let value = null;
    if (text) {
      try {
        value = JSON.parse(text);
      } catch {
        value = text;
      }
    }
    if (!response.ok) {
      throw typeof value === 'string' ? value : `The command ${command} failed.`;
    }
    return value === null ? undefined : value;
  }

  Object.defineProperty(window, '__VELMORA_HOST__', {
    value: Object.freeze({
      invoke,
      channel: (onmessage) => new Channel(onmessage),
      __deliver: deliver,
    }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
