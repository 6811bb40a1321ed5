import { apiCall, apiRequest, BAD_ANSWER_MESSAGE, getDataMode } from './api';
import { UNAUTHORIZED_EVENT } from './events';
import { deferred, stubFetch, type Reply, type SentRequest } from '../testing/fetchStub';
import { SESSION_KEY, storeSession } from './session';

const HOUR = 3_600_000;
const signIn = (token: string, remembered = true) =>
  storeSession({ token, expiresAt: Date.now() + HOUR, remembered });

function countUnauthorized() {
  const seen = { count: 0 };
  const listener = () => (seen.count += 1);
  window.addEventListener(UNAUTHORIZED_EVENT, listener);
  onTestFinished(() => window.removeEventListener(UNAUTHORIZED_EVENT, listener));
  return seen;
}

const login = (remember: boolean, token = 'new-token') =>
  (request: SentRequest): Reply =>
    request.path === '/api/auth/login'
      ? { body: { ok: true, account: { id: 'user-1' }, session: { token, expiresAt: Date.now() + HOUR, remembered: remember } } }
      : { body: { ok: true } };

describe('apiRequest', () => {
  it('is always in device mode', () => {
    expect(getDataMode()).toBe('device');
  });

  it('marks the request, upper-cases the method and sends the body as JSON text', async () => {
    const sent = stubFetch(() => ({ body: { row: {} } }));
    await apiRequest('/api/data/bills', { method: 'put', body: '{"id":"b1"}', headers: { 'X-Other': 'x' } });
    expect(sent[0]).toEqual({
      method: 'PUT',
      path: '/api/data/bills',
      headers: { 'X-Velmora-Api': '1', Accept: 'application/json', 'Content-Type': 'application/json' },
      body: '{"id":"b1"}',
    });
  });

  it('sends the stored token as a bearer token, and no body with a GET', async () => {
    signIn('tok-1', false);
    const sent = stubFetch(() => ({ body: {} }));
    await apiRequest('/api/data/bills', { body: '{}' });
    expect(sent[0]?.headers.Authorization).toBe('Bearer tok-1');
    expect(sent[0]?.body).toBeUndefined();
  });

  it('sends no expired token and drops it', async () => {
    storeSession({ token: 'old', expiresAt: Date.now() - 1, remembered: true });
    const sent = stubFetch(() => ({ body: {} }));
    await apiRequest('/api/auth/me');
    expect(sent[0]?.headers.Authorization).toBeUndefined();
    expect(localStorage.getItem(SESSION_KEY)).toBeNull();
  });

  it.each<[string, Reply, { ok: boolean; status: number; data: unknown }]>([
    ['a success', { body: { ok: true, mode: 'device' } }, { ok: true, status: 200, data: { ok: true, mode: 'device' } }],
    ['a refusal', { status: 404, body: { error: 'Unknown table.' } }, { ok: false, status: 404, data: { error: 'Unknown table.' } }],
    ['a page instead of JSON', { text: '<!doctype html>' }, { ok: false, status: 502, data: { error: BAD_ANSWER_MESSAGE } }],
    ['a JSON list', { body: [1, 2] }, { ok: false, status: 502, data: { error: BAD_ANSWER_MESSAGE } }],
    ['JSON null', { body: null }, { ok: false, status: 502, data: { error: BAD_ANSWER_MESSAGE } }],
    ['an empty failure', { status: 500, text: '' }, { ok: false, status: 500, data: { error: BAD_ANSWER_MESSAGE } }],
  ])('answers %s', async (_, reply, expected) => {
    stubFetch(() => reply);
    await expect(apiRequest('/api/health')).resolves.toEqual(expected);
  });

  it('rejects when the request cannot be made', async () => {
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('Load failed')));
    await expect(apiRequest('/api/health')).rejects.toThrow('Load failed');
  });

  it.each(['//elsewhere.test/api/x', 'https://elsewhere.test/api/x', 'api/health'])(
    'refuses a path outside the local API: %s',
    async (path) => {
      const sent = stubFetch(() => ({ body: {} }));
      await expect(apiRequest(path)).rejects.toThrow();
      expect(sent).toHaveLength(0);
    },
  );
});

describe('401 answers', () => {
  const unauthorized: Reply = { status: 401, body: { error: 'Not logged in.' } };

  it.each([
    ['by default', undefined, 1],
    ['unless told not to', { notifyUnauthorized: false }, 0],
  ])('raise the event once %s', async (_, flags, expected) => {
    signIn('tok');
    const seen = countUnauthorized();
    stubFetch(() => unauthorized);
    await apiRequest('/api/data/bills', {}, flags);
    expect(seen.count).toBe(expected);
  });

  it('raise it also while nobody is signed in', async () => {
    const seen = countUnauthorized();
    stubFetch(() => unauthorized);
    await expect(apiCall('/api/data/customers')).rejects.toThrow('Not logged in.');
    expect(seen.count).toBe(1);
  });

  it('of a token replaced meanwhile do not end the new session', async () => {
    signIn('old');
    const seen = countUnauthorized();
    const gate = deferred<Reply>();
    stubFetch((request) => (request.path === '/api/data/bills' ? gate.promise : login(true)(request)));
    const staleRead = apiRequest('/api/data/bills');
    await apiRequest('/api/auth/login', { method: 'POST', body: '{}' }, { notifyUnauthorized: false });
    gate.resolve(unauthorized);
    await staleRead;
    expect(seen.count).toBe(0);
  });

  it('of a token dropped at sign-out raise nothing', async () => {
    signIn('old');
    const seen = countUnauthorized();
    const gate = deferred<Reply>();
    stubFetch((request) => (request.path === '/api/data/bills' ? gate.promise : { body: { ok: true } }));
    const staleRead = apiRequest('/api/data/bills');
    await apiRequest('/api/auth/logout', { method: 'POST' }, { notifyUnauthorized: false });
    gate.resolve(unauthorized);
    await staleRead;
    expect(seen.count).toBe(0);
  });
});

describe('the session around sign-in and sign-out', () => {
  it.each([
    [true, localStorage, sessionStorage],
    [false, sessionStorage, localStorage],
  ])('keeps a sign-in (remembered %s) in one storage before answering, without the token in the data', async (remember, holder, other) => {
    sessionStorage.setItem(SESSION_KEY, JSON.stringify({ token: 'older', expiresAt: Date.now() + HOUR, remembered: false }));
    stubFetch(login(remember));
    const answer = await apiRequest('/api/auth/login', { method: 'POST', body: '{}' }, { notifyUnauthorized: false });
    expect(answer).toEqual({ ok: true, status: 200, data: { ok: true, account: { id: 'user-1' } } });
    expect(JSON.parse(holder.getItem(SESSION_KEY) ?? 'null')).toMatchObject({ token: 'new-token', remembered: remember });
    expect(other.getItem(SESSION_KEY)).toBeNull();
  });

  it('sends the new token with the very first reads after sign-in and setup', async () => {
    const sent = stubFetch((request) =>
      request.path.startsWith('/api/auth/')
        ? { body: { ok: true, session: { token: `t-${request.path}`, expiresAt: Date.now() + HOUR, remembered: true } } }
        : { body: { rows: [] } },
    );
    for (const path of ['/api/auth/setup', '/api/auth/login']) {
      // The signed-in screens start their reads as soon as the answer is in.
      await apiRequest(path, { method: 'POST', body: '{}' }).then(() => apiRequest('/api/data/bills'));
      expect(sent.at(-1)?.headers.Authorization).toBe(`Bearer t-${path}`);
    }
  });

  it('keeps the old session when a sign-in is refused', async () => {
    signIn('kept');
    stubFetch(() => ({ status: 401, body: { error: 'Invalid ID or PIN / password.' } }));
    await apiRequest('/api/auth/login', { method: 'POST', body: '{}' }, { notifyUnauthorized: false });
    expect(JSON.parse(localStorage.getItem(SESSION_KEY) ?? 'null')).toMatchObject({ token: 'kept' });
  });

  it('drops the token before the sign-out leaves, which still names it, and sends it never again', async () => {
    signIn('tok');
    const storedWhenSent: (string | null)[] = [];
    const sent = stubFetch(() => {
      storedWhenSent.push(localStorage.getItem(SESSION_KEY));
      return { body: { ok: true } };
    });
    await apiRequest('/api/auth/logout', { method: 'POST' }, { notifyUnauthorized: false });
    await apiRequest('/api/data/services');
    expect(storedWhenSent).toEqual([null, null]);
    expect(sent.map((r) => r.headers.Authorization)).toEqual(['Bearer tok', undefined]);
  });
});

describe('apiCall', () => {
  it.each<[Reply, string]>([
    [{ status: 404, body: { error: 'Unknown table.' } }, 'Unknown table.'],
    [{ status: 404, body: {} }, 'Request failed (404)'],
    [{ status: 404, body: { error: '' } }, 'Request failed (404)'],
    [{ status: 413, body: { error: 42 } }, 'Request failed (413)'],
  ])('fails with the sentence of %j', async (reply, message) => {
    stubFetch(() => reply);
    await expect(apiCall('/api/data/x')).rejects.toThrow(new Error(message));
  });

  it('answers the payload of a success', async () => {
    stubFetch(() => ({ body: { rows: [] } }));
    await expect(apiCall('/api/data/bills')).resolves.toEqual({ rows: [] });
  });
});

describe('table reads', () => {
  // A table that answers 304 to the ETag of its current rows.
  function table(path: string, rows: object[]) {
    const state = { rows, version: 1 };
    const sent = stubFetch((request) => {
      const etag = `"v${state.version}"`;
      if (request.path === path && request.headers['If-None-Match'] === etag) return { status: 304, body: null, headers: { ETag: etag } };
      return request.path === path ? { body: { rows: state.rows }, headers: { ETag: etag } } : { body: { ok: true } };
    });
    const change = (next: object[]) => {
      state.rows = next;
      state.version += 1;
    };
    return { sent, change };
  }

  it('reuse the kept answer on 304, with the same rows', async () => {
    const { sent } = table('/api/data/appointments', [{ id: 'a1' }, { id: 'a2' }]);
    const first = await apiRequest('/api/data/appointments');
    const again = await apiRequest('/api/data/appointments');
    expect(sent.map((r) => r.headers['If-None-Match'])).toEqual([undefined, '"v1"']);
    expect(again).toEqual({ ok: true, status: 200, data: { rows: [{ id: 'a1' }, { id: 'a2' }] } });
    expect(again).toEqual(first);
  });

  it('replace the kept answer when the table changed', async () => {
    const { sent, change } = table('/api/data/customers', [{ id: 'c1' }]);
    await apiRequest('/api/data/customers');
    change([{ id: 'c1' }, { id: 'c2' }]);
    expect((await apiRequest('/api/data/customers')).data).toEqual({ rows: [{ id: 'c1' }, { id: 'c2' }] });
    expect((await apiRequest('/api/data/customers')).data).toEqual({ rows: [{ id: 'c1' }, { id: 'c2' }] });
    expect(sent.map((r) => r.headers['If-None-Match'])).toEqual([undefined, '"v1"', '"v2"']);
  });

  it('are not changed by a caller that changes its answer', async () => {
    table('/api/data/staff', [{ id: 's1' }]);
    const first = await apiRequest<{ rows: object[] }>('/api/data/staff');
    if (first.ok) first.data.rows.push({ id: 'added' });
    expect((await apiRequest('/api/data/staff')).data).toEqual({ rows: [{ id: 's1' }] });
  });

  it('keep nothing after a refusal or a sign-out', async () => {
    let refuse = false;
    const sent = stubFetch((request) => {
      if (request.path === '/api/data/offers' && refuse) return { status: 401, body: { error: 'Not logged in.' } };
      return { body: request.path === '/api/data/offers' ? { rows: [] } : { ok: true }, headers: { ETag: '"v1"' } };
    });
    await apiRequest('/api/data/offers');
    refuse = true;
    await apiRequest('/api/data/offers', {}, { notifyUnauthorized: false });
    refuse = false;
    await apiRequest('/api/data/offers');
    await apiRequest('/api/auth/logout', { method: 'POST' }, { notifyUnauthorized: false });
    await apiRequest('/api/data/offers');
    expect(sent.filter((r) => r.path === '/api/data/offers').map((r) => r.headers['If-None-Match'])).toEqual([
      undefined,
      '"v1"',
      undefined,
      undefined,
    ]);
  });
});
