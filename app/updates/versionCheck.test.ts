import { installFakeHost, serveVersionJson } from './fakeHost';
import { APP_VERSION, checkForUpdate, compareVersions, pickUpdateEntry, UPDATE_BASE_URL } from './versionCheck';

const SHA = 'ab'.repeat(32);

describe('compareVersions', () => {
  it.each([
    ['1.0.10', '1.0.9', 1],
    ['1.1', '1.0.9', 1],
    ['1.0.4', '1.0.4.0', 0],
    ['1.0.5-beta', '1.0.5', 0],
    ['v2', '0', 0],
    ['2', '10', -1],
    [' +3.0', '2.9', 1],
    ['1.0.3', '1.0.4', -1],
  ])('%s against %s answers %i', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
  });
});

describe('pickUpdateEntry', () => {
  const offer = (entry: Record<string, unknown>) => pickUpdateEntry({ windows: entry, linux: { version: '9.0.0' } }, 'windows');

  it('offers only a newer, well-formed entry under the platform key', () => {
    expect(APP_VERSION).toBe('1.0.4');
    expect(offer({ version: '1.0.5', url: 'https://dl.test/v.exe' })).toEqual({ version: '1.0.5', url: 'https://dl.test/v.exe' });
    expect(offer({ version: '1.0.5', url: '/files/v.exe' })).toEqual({ version: '1.0.5', url: `${UPDATE_BASE_URL}/files/v.exe` });
    for (const entry of [
      { version: '1.0.4', url: 'https://dl.test/v.exe' },
      { version: '1.0.3', url: 'https://dl.test/v.exe' },
      { version: '1.0.5', url: 'HTTPS://dl.test/v.exe' },
      { version: '1.0.5', url: 'http://dl.test/v.exe' },
      { version: 105, url: 'https://dl.test/v.exe' },
      { version: '1.0.5' },
    ]) {
      expect(offer(entry)).toBeNull();
    }
    for (const manifest of [null, 'windows', 5, {}, { windows: null }, { windows: 'x' }]) {
      expect(pickUpdateEntry(manifest, 'windows')).toBeNull();
    }
  });

  it('keeps notes and digests only in their forms', () => {
    const base = { version: '2.0.0', url: 'https://dl.test/v.exe' };
    expect(offer({ ...base, notes: 'n'.repeat(250), sha256: SHA.toUpperCase() })).toEqual({
      ...base,
      notes: 'n'.repeat(200),
      sha256: SHA,
    });
    expect(offer({ ...base, notes: 7, sha256: SHA.slice(1) })).toEqual(base);
    expect(offer({ ...base, sha256: `${SHA.slice(1)}g` })).toEqual(base);
  });

  it('compares with the version it is given', () => {
    expect(pickUpdateEntry({ windows: { version: '1.0.5', url: '/v' } }, 'windows', '1.0.5')).toBeNull();
  });
});

describe('checkForUpdate', () => {
  const manifest = { windows: { version: '1.0.5', url: '/v.exe', notes: 'Faster bills' } };

  it('asks nothing in a plain browser', async () => {
    const fetchMock = serveVersionJson(manifest);
    expect(await checkForUpdate()).toBeNull();
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('reads version.json afresh on the desktop', async () => {
    installFakeHost(async () => null);
    const fetchMock = serveVersionJson(manifest);
    expect(await checkForUpdate()).toEqual({ version: '1.0.5', url: `${UPDATE_BASE_URL}/v.exe`, notes: 'Faster bills' });
    expect(fetchMock).toHaveBeenCalledWith(`${UPDATE_BASE_URL}/version.json`, { method: 'GET', cache: 'no-store' });
  });

  it('reads the entry that the host says it installs from', async () => {
    installFakeHost(async () => null);
    window.__VELMORA_UPDATE_PLATFORM__ = 'linux-x86_64';
    serveVersionJson({ ...manifest, 'linux-x86_64': { version: '1.0.6', url: '/v.tar' } });
    expect(await checkForUpdate()).toEqual({ version: '1.0.6', url: `${UPDATE_BASE_URL}/v.tar` });
    serveVersionJson(manifest);
    expect(await checkForUpdate()).toBeNull();
  });

  it.each([
    ['a failed status', () => serveVersionJson(manifest, 404)],
    ['a body that is not JSON', () => vi.stubGlobal('fetch', vi.fn(async () => new Response('<html>')))],
    ['no network', () => vi.stubGlobal('fetch', vi.fn(() => Promise.reject(new TypeError('Failed to fetch'))))],
  ])('answers nothing for %s', async (_, arrange) => {
    installFakeHost(async () => null);
    arrange();
    expect(await checkForUpdate()).toBeNull();
  });
});
