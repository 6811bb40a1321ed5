import { base64ToBytes, bytesToBase64 } from './base64';
import { saveFile, shareFile } from './files';
import type { HostArgs, HostInvokeOptions } from './host';
import { openExternal } from './openExternal';
import { requestPersistentStorage } from './persistentStorage';
import { platform } from './platform';

type Invoke = (command: string, args?: HostArgs, options?: HostInvokeOptions) => Promise<unknown>;

function installHost(answers: Record<string, () => Promise<unknown>> = {}) {
  const invoke = vi.fn<Invoke>((command) => answers[command]?.() ?? Promise.resolve(null));
  window.__VELMORA_HOST__ = { invoke, channel: vi.fn() };
  return invoke;
}

const HI = 'aGk='; // "hi"
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('platform', () => {
  it('is the desktop exactly while the host bridge is present', () => {
    expect(platform()).toBe('web');
    installHost();
    expect(platform()).toBe('windows');
  });
});

describe('base64ToBytes', () => {
  it.each([
    ['aGk=', [104, 105]],
    ['aGk', [104, 105]],
    [' aG\nk=\t', [104, 105]],
    ['', []],
    ['AAEC/w==', [0, 1, 2, 255]],
  ])('decodes %j', (text, bytes) => {
    expect(Array.from(base64ToBytes(text))).toEqual(bytes);
  });

  it.each(['a', 'aGk==', 'ab=', 'a*bc', 'aGk=é', 'aG-k'])('refuses %j', (text) => {
    expect(() => base64ToBytes(text)).toThrow();
  });
});

describe('bytesToBase64', () => {
  it.each([
    [[], ''],
    [[104, 105], 'aGk='],
    [[0, 1, 2, 255], 'AAEC/w=='],
  ])('encodes %j', (bytes, text) => {
    expect(bytesToBase64(new Uint8Array(bytes))).toBe(text);
  });

  it('keeps every byte of a file larger than one slice', () => {
    const bytes = Uint8Array.from({ length: 100_003 }, (_, i) => (i * 7919) % 256);
    expect(base64ToBytes(bytesToBase64(bytes))).toEqual(bytes);
  });
});

describe('openExternal', () => {
  it('answers true at once on the desktop and opens a web-view window when the host refuses', async () => {
    const invoke = installHost({ 'plugin:opener|open_url': () => Promise.reject(new Error('not allowed')) });
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    expect(openExternal('ftp://x.test/')).toBe(true);
    expect(open).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(open).toHaveBeenCalledWith('ftp://x.test/', '_blank'));
    expect(invoke).toHaveBeenCalledWith('plugin:opener|open_url', { url: 'ftp://x.test/' }, undefined);
  });

  it('leaves the web view alone when the host opens the URL', async () => {
    const invoke = installHost();
    const open = vi.spyOn(window, 'open');
    openExternal('https://wa.me/919876543210');
    await vi.waitFor(() => expect(invoke).toHaveBeenCalled());
    await flush();
    expect(open).not.toHaveBeenCalled();
  });

  it('tells a blocked pop-up in a browser', () => {
    vi.spyOn(window, 'open').mockReturnValue(null);
    expect(openExternal('https://wa.me/1')).toBe(false);
  });

  it('opens the URL in a browser window cut off from this page', () => {
    const popup = { opener: window as unknown, document: document.implementation.createHTMLDocument() };
    vi.spyOn(window, 'open').mockReturnValue(popup as unknown as Window);
    const clicked: { href: string; rel: string }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ href: this.href, rel: this.rel });
    });
    expect(openExternal('https://wa.me/1?text=hi')).toBe(true);
    expect(popup.opener).toBeNull();
    expect(clicked).toEqual([{ href: 'https://wa.me/1?text=hi', rel: 'noopener noreferrer' }]);
  });
});

describe('saveFile and shareFile on the desktop', () => {
  it.each([
    ['saveFile', () => saveFile('bill 1.pdf', HI, 'application/pdf')],
    ['shareFile', () => shareFile('bill 1.pdf', HI, 'application/pdf', 'ignored text')],
  ])('%s proposes the name, then writes the bytes to the chosen path', async (_, save) => {
    const invoke = installHost({ 'plugin:dialog|save': () => Promise.resolve('/home/s/Bills/bill 1 ₹.pdf') });
    await expect(save()).resolves.toBe(true);
    expect(invoke.mock.calls[0]).toEqual(['plugin:dialog|save', { options: { defaultPath: 'bill 1.pdf' } }, undefined]);
    const [command, body, options] = invoke.mock.calls[1] ?? [];
    expect(command).toBe('plugin:fs|write_file');
    expect(body).toBeInstanceOf(Uint8Array);
    expect(Array.from(body as Uint8Array)).toEqual([104, 105]);
    expect(options).toEqual({ headers: { path: '%2Fhome%2Fs%2FBills%2Fbill%201%20%E2%82%B9.pdf', options: 'undefined' } });
  });

  it('answers false without a write or a word when the dialog is cancelled', async () => {
    const invoke = installHost({ 'plugin:dialog|save': () => Promise.resolve(null) });
    const warn = vi.spyOn(console, 'warn');
    await expect(saveFile('a.pdf', HI, 'application/pdf')).resolves.toBe(false);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ['content that is no base64', 'not base64!', () => Promise.resolve()],
    ['a refused write', HI, () => Promise.reject(new Error('not in scope'))],
  ])('answers false with a warning for %s, after the dialog', async (_, content, write) => {
    const invoke = installHost({ 'plugin:dialog|save': () => Promise.resolve('/tmp/a.pdf'), 'plugin:fs|write_file': write });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(saveFile('a.pdf', content, 'application/pdf')).resolves.toBe(false);
    expect(invoke.mock.calls[0]?.[0]).toBe('plugin:dialog|save');
    expect(warn).toHaveBeenCalledWith('[save]', expect.any(Error));
  });
});

describe('saveFile in a browser', () => {
  it('answers true once the download link is clicked and frees the file 10 s later', async () => {
    vi.useFakeTimers();
    const createObjectURL = vi.fn((blob: Blob) => (blob.size === 2 && blob.type === 'image/png' ? 'blob:poster' : 'blob:wrong'));
    const revokeObjectURL = vi.fn();
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL, revokeObjectURL }));
    const clicked: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(`${this.download} ${this.href}`);
    });
    await expect(saveFile('poster.png', HI, 'image/png')).resolves.toBe(true);
    expect(clicked).toEqual(['poster.png blob:poster']);
    vi.advanceTimersByTime(9_999);
    expect(revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revokeObjectURL).toHaveBeenCalledWith('blob:poster');
  });
});

describe('shareFile in a browser', () => {
  function stubShare(share?: () => Promise<void>, canShare = true) {
    const spy = share ? vi.fn(share) : undefined;
    vi.stubGlobal('navigator', { share: spy, canShare: () => canShare });
    return spy;
  }

  it('shares the file with its name and text', async () => {
    const share = stubShare(() => Promise.resolve());
    await expect(shareFile('bill.pdf', HI, 'application/pdf', 'Your bill')).resolves.toBe(true);
    const data = share?.mock.calls[0] as unknown as [ShareData];
    expect(data[0]).toMatchObject({ title: 'bill.pdf', text: 'Your bill' });
    expect(data[0].files?.[0]).toMatchObject({ name: 'bill.pdf', type: 'application/pdf', size: 2 });
  });

  it.each([
    ['no share facility', undefined, true, false],
    ['a file it cannot share', () => Promise.resolve(), false, false],
    ['the user closing the sheet', () => Promise.reject(new DOMException('closed', 'AbortError')), true, true],
  ])('answers for %s', async (_, share, canShare, expected) => {
    stubShare(share, canShare);
    await expect(shareFile('bill.pdf', HI, 'application/pdf', '')).resolves.toBe(expected);
  });

  it('warns and answers false when sharing fails', async () => {
    stubShare(() => Promise.reject(new Error('denied')));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(shareFile('bill.pdf', HI, 'application/pdf', '')).resolves.toBe(false);
    expect(warn).toHaveBeenCalledWith('[share]', expect.any(Error));
  });
});

describe('requestPersistentStorage', () => {
  it.each([
    ['no storage manager', {}, false],
    ['a granted request', { storage: { persist: () => Promise.resolve(true) } }, true],
    ['a refused request', { storage: { persist: () => Promise.resolve(false) } }, false],
    ['a failing request', { storage: { persist: () => Promise.reject(new Error('x')) } }, false],
  ])('answers for %s', async (_, nav, expected) => {
    vi.stubGlobal('navigator', nav);
    await expect(requestPersistentStorage()).resolves.toBe(expected);
  });
});

describe('the other host commands', () => {
  it('send their names and arguments as the host expects them', async () => {
    const invoke = installHost({
      'plugin:dialog|open': () => Promise.resolve('/home/s/Backups'),
      'plugin:updater|check': () => Promise.resolve({ rid: 7, version: '1.0.5' }),
    });
    const channel = { id: 3 };
    window.__VELMORA_HOST__ = { invoke, channel: vi.fn(() => channel) };
    const commands = await import('./commands');
    await expect(commands.chooseFolder('Choose a backup folder')).resolves.toBe('/home/s/Backups');
    await expect(commands.checkForHostUpdate()).resolves.toMatchObject({ rid: 7 });
    await commands.downloadAndInstall(7, () => undefined);
    await commands.restartApp();
    expect(invoke.mock.calls).toEqual([
      ['plugin:dialog|open', { options: { directory: true, title: 'Choose a backup folder' } }, undefined],
      ['plugin:updater|check', undefined, undefined],
      ['plugin:updater|download_and_install', { onEvent: channel, rid: 7 }, undefined],
      ['plugin:process|restart', undefined, undefined],
    ]);
  });
});
