import { stubFetch } from '../testing/fetchStub';
import { bootstrap, clearDemoData, DEMO_CLEARED_KEY } from './startup';

afterEach(() => vi.restoreAllMocks());

describe('clearDemoData', () => {
  it.each([
    ['unset', null, true],
    ['empty', '', true],
    ['set', 'yes', false],
  ])('with the flag %s', (_, flag, removes) => {
    if (flag !== null) localStorage.setItem(DEMO_CLEARED_KEY, flag);
    localStorage.setItem('tressly-appointments', '[1]');
    localStorage.setItem('tressly-bills', '[2]');
    clearDemoData();
    expect(localStorage.getItem('tressly-bills') === null).toBe(removes);
    expect(localStorage.getItem('tressly-appointments') === null).toBe(removes);
    expect(localStorage.getItem(DEMO_CLEARED_KEY)).toBe(removes ? '1' : flag);
  });

  it('does nothing when storage refuses every access', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(() => clearDemoData()).not.toThrow();
  });
});

describe('bootstrap', () => {
  it('hands the old lists to the core only while it has no marker', async () => {
    localStorage.setItem('tressly-feedback', '[{"id":"fb-1"}]');
    let imported = false;
    const sent = stubFetch((r) => {
      if (r.method === 'GET') return { body: { imported } };
      imported = true;
      return { body: { imported: 1 } };
    });
    await bootstrap();
    expect(JSON.parse(sent[1]?.body as string)).toEqual({
      feedback: '[{"id":"fb-1"}]',
      gallery_images: null,
      whatsapp_log: null,
    });
    await bootstrap();
    expect(sent.map((r) => r.method)).toEqual(['GET', 'POST', 'GET']);
  });

  it.each([
    ['a refused import', () => stubFetch((r) => (r.method === 'GET' ? { body: { imported: false } } : { status: 500, body: { error: 'Could not read or save data on this device.' } }))],
    ['an unreachable core', () => vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('Failed to fetch')))],
  ])('logs %s and goes on', async (_, arrange) => {
    arrange();
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(bootstrap()).resolves.toBeUndefined();
    expect(log).toHaveBeenCalledWith('[bootstrap] legacy import failed', expect.any(Error));
  });
});
