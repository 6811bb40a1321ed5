// Links that would open a new window (a "_blank" target, Ctrl or Shift held) go to the system's
// handler when they are web, mail or phone links; everything else stays with the web view.
(() => {
  'use strict';
  const { protocol, host: place } = window.location;
  if (window !== window.top || protocol !== 'velmora:' || place !== 'localhost') return;
  const host = window.__VELMORA_HOST__;
  if (!host) return;
  const handedOver = ['http:', 'https:', 'mailto:', 'tel:'];

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event
      .composedPath()
      .find((node) => typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A');
    if (!anchor || !anchor.href || typeof anchor.href !== 'string') return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!handedOver.includes(url.protocol)) return;
    event.preventDefault();
    host.invoke('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });
})();
