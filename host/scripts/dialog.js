// alert and confirm become the host's message dialog; prompt stays synchronous (the host draws it).
(() => {
  'use strict';
  const { protocol, host: place } = window.location;
  if (window !== window.top || protocol !== 'velmora:' || place !== 'localhost') return;
  const host = window.__VELMORA_HOST__;
  if (!host) return;

  // Returns at once; the dialog stays until the user closes it.
  window.alert = function alert(message = '') {
    host.invoke('plugin:dialog|message', { message: String(message) }).catch(() => {});
  };

  // Answers a promise: true only after the user chose OK.
  window.confirm = function confirm(message = '') {
    return host
      .invoke('plugin:dialog|message', { message: String(message), buttons: 'OkCancel' })
      .then((answer) => answer === 'Ok', () => false);
  };
})();
