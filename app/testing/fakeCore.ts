// The one test double of the core: a stubbed fetch answered by CoreState, with
// hooks to answer, hold or refuse single requests.
import { storeSession } from '../data/session';
import { CoreState, type AuditRecord, type FakeAccount, type Json, type Rows } from './coreRoutes';
import { deferred, stubFetch, type Reply, type SentRequest } from './fetchStub';

export type { AuditRecord, FakeAccount, Json, Reply, Rows, SentRequest };

/** Consulted before the routes; answer undefined to let the request through. */
export type Override = (request: SentRequest) => Reply | Promise<Reply> | undefined;

export interface FakeCoreSeed {
  accounts?: FakeAccount[];
  /** Table name to rows; a singleton table (settings, shop_status, permissions) to its value. */
  tables?: Record<string, readonly object[] | object>;
  audit?: AuditRecord[];
}

const pathOf = (path: string) => new URL(path, 'http://core.test').pathname;

export type FakeCore = ReturnType<typeof fakeCore>;

/** The core with the owner signed in: for tests of the data layer, where who calls is not the point. */
export function ownerCore(tables: FakeCoreSeed['tables'] = {}, audit: AuditRecord[] = []) {
  const core = fakeCore({ accounts: [OWNER], tables, audit });
  core.signIn(OWNER.id);
  return core;
}

export function fakeCore({ accounts = [], tables = {}, audit = [] }: FakeCoreSeed = {}) {
  const rows: Rows = Object.fromEntries(
    Object.entries(tables).map(([name, value]) => [name, (Array.isArray(value) ? value : [value]) as Json[]]),
  );
  const state = new CoreState(accounts, rows, audit);
  const overrides: Override[] = [];

  const answer = (request: SentRequest): Reply | Promise<Reply> => {
    // A file body (a backup to open) reaches the routes as its bytes in base64.
    if (request.body instanceof Blob) {
      return request.body.arrayBuffer().then((bytes) => {
        const binary = String.fromCharCode(...new Uint8Array(bytes));
        return answer({ ...request, body: JSON.stringify({ bytes: btoa(binary) }) });
      });
    }
    const { status, body, bytes, headers } = state.answer({
      method: request.method,
      path: request.path,
      body: typeof request.body === 'string' ? request.body : undefined,
      token: request.headers.Authorization?.replace(/^Bearer /, ''),
      ifNoneMatch: request.headers['If-None-Match'],
    });
    return bytes === undefined
      ? { status, body, headers }
      : { status, bytes, headers: { ...headers, 'Content-Type': 'application/octet-stream' } };
  };

  const sent = stubFetch((request) => {
    for (const override of overrides) {
      const reply = override(request);
      if (reply) return reply;
    }
    return answer(request);
  });

  // Matches a method and, when given, a path with or without its query.
  const matches = (request: SentRequest, method: string, path?: string) =>
    request.method === method && (path === undefined || request.path === path || pathOf(request.path) === path);

  return {
    sent,
    state,
    // Tests put rows of their own types in; the routes read them as JSON objects.
    tables: state.tables as Map<string, object[]>,
    singletons: state.singletons as Map<string, object>,
    users: state.users,
    /** The backup settings, the Drive connection and what was opened and restored. */
    backup: state.backup,
    audit: state.audit,
    /** The stand-in cloud service of the booking routes; the core's own record is state.bookingSync. */
    bookingCloud: state.bookingCloud,
    /** Consulted before the routes, newest last; answer undefined to let a request through. */
    override(fn: Override) {
      overrides.push(fn);
    },
    /** Every request sent with this method and path (with its query, or the path alone). */
    requests: (method: string, path: string) => sent.filter((r) => matches(r, method, path)),
    /** The next matching request waits until the returned function is called; a held read answers the state it arrived at. */
    hold(method: string, path?: string): (reply?: Reply) => void {
      const gate = deferred<Reply | undefined>();
      let used = false;
      overrides.push((request) => {
        if (used || !matches(request, method, path)) return undefined;
        used = true;
        const seen = request.method === 'GET' ? answer(request) : undefined;
        return gate.promise.then((reply) => reply ?? seen ?? answer(request));
      });
      return (reply) => gate.resolve(reply);
    },
    /** The next matching request is refused with this status and sentence. */
    refuse(method: string, status: number, error: string, path?: string) {
      let used = false;
      overrides.push((request) => {
        if (used || !matches(request, method, path)) return undefined;
        used = true;
        return { status, body: { error } };
      });
    },
    /**
     * The next matching request reaches the core and is done there, but its answer is lost on
     * the way back (a dropped connection, a restarted server): the page sees a failed fetch.
     */
    loseAnswer(method: string, path?: string) {
      let used = false;
      overrides.push((request) => {
        if (used || !matches(request, method, path)) return undefined;
        used = true;
        return Promise.resolve(answer(request)).then(() => Promise.reject(new TypeError('Failed to fetch')));
      });
    },
    /** Puts a valid session for this account into browser storage, as after a remembered sign-in. */
    signIn(id: string) {
      storeSession(state.sessionFor(id));
    },
    /** Ends every session on the core's side. */
    endSessions() {
      state.endSessions();
    },
  };
}

export const OWNER: FakeAccount = { id: 'user-1', userId: 'owner', name: 'Asha Rao', role: 'owner', password: 'secret-owner' };
export const MANAGER: FakeAccount = { id: 'user-2', userId: 'mona', name: 'Mona Iyer', role: 'manager', password: 'secret-mona' };
export const STAFF: FakeAccount = { id: 'user-3', userId: 'sam', name: 'Sam Das', role: 'staff', password: 'secret-sam1' };
export const RECEPTIONIST: FakeAccount = {
  id: 'user-4',
  userId: 'rita',
  name: 'Rita Sen',
  role: 'receptionist',
  password: 'secret-rita',
};
