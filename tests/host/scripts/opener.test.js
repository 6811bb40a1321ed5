import { newPage } from './load_scripts.js';

describe('link interception', () => {
  function click(href, { target, ...modifiers } = {}) {
    const { window, calls } = newPage(() => ({ body: 'null' }), ['bridge.js', 'opener.js']);
    const { document, MouseEvent } = window;
    const link = document.createElement('a');
    link.href = href;
    if (target) link.target = target;
    const inner = document.createElement('span');
    link.appendChild(inner);
    document.body.appendChild(link);
    const event = new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, ...modifiers });
    inner.dispatchEvent(event);
    const sent = calls.map((call) => JSON.parse(call.body).url);
    return { prevented: event.defaultPrevented, sent };
  }

  it.each([
    ['https://wa.me/91?text=Hi', { target: '_blank' }, ['https://wa.me/91?text=Hi']],
    ['mailto:salon@example.com', { ctrlKey: true }, ['mailto:salon@example.com']],
    ['tel:+919800000000', { shiftKey: true }, ['tel:+919800000000']],
    ['https://example.com/', {}, []],
    ['https://example.com/', { target: '_blank', altKey: true }, []],
    ['https://example.com/', { target: '_blank', metaKey: true }, []],
    ['https://example.com/', { target: '_blank', button: 1 }, []],
    ['file:///etc/passwd', { target: '_blank' }, []],
  ])('%s with %o', (href, options, expected) => {
    const { prevented, sent } = click(href, options);
    expect(sent).toEqual(expected);
    expect(prevented).toBe(expected.length > 0);
  });

  it('leaves clicks the page already prevented', () => {
    const { window, calls } = newPage(() => ({ body: 'null' }), ['bridge.js', 'opener.js']);
    window.document.body.innerHTML = '<a href="https://example.com/" target="_blank">x</a>';
    const link = window.document.querySelector('a');
    link.addEventListener('click', (event) => event.preventDefault());
    link.dispatchEvent(new window.MouseEvent('click', { bubbles: true, cancelable: true }));
    expect(calls).toHaveLength(0);
  });
});
