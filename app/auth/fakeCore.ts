// Test double of the core's accounts, user and data routes, enough for the
// providers and screens: tokens map to accounts, and a 401 comes back for a
// private read without a valid token, as the core answers it.
import { stubFetch, type Reply, type SentRequest } from '../data/fakeApi';
import { storeSession } from '../data/session';
import type { Account } from './types';

export interface FakeAccount {
  id: string;
  userId: string;
  name: string;
  role: string;
  password: string;
  active?: boolean;
}

const PUBLIC_TABLES = new Set(['services', 'staff', 'offers', 'attendance', 'gallery_images', 'settings', 'shop_status', 'permissions']);
const SINGLETONS = new Set(['settings', 'shop_status', 'permissions']);

type Override = (request: SentRequest) => Reply | undefined;

export function fakeCore(accounts: FakeAccount[] = [], singletons: Record<string, object> = {}) {
  const users = accounts.map((a) => ({ active: true, ...a }));
  const tokens = new Map<string, string>();
  const overrides: Override[] = [];
  let nextToken = 0;

  const account = (u: (typeof users)[number]): Account => ({
    id: u.id,
    userId: u.userId,
    name: u.name,
    role: u.role,
    active: u.active,
    createdAt: '2024-03-05T10:00:00.000Z',
    // Present to show that the interface never keeps what comes in.
    passwordHash: 'hash-from-the-wire',
  });
  const sessionFor = (id: string) => {
    const token = `token-${++nextToken}`;
    tokens.set(token, id);
    return { token, expiresAt: Date.now() + 3_600_000, remembered: true };
  };
  const caller = (request: SentRequest) => {
    const token = request.headers.Authorization?.replace('Bearer ', '');
    const id = token === undefined ? undefined : tokens.get(token);
    return users.find((u) => u.id === id && u.active);
  };
  const notLoggedIn: Reply = { status: 401, body: { error: 'Not logged in.' } };

  const answer = (request: SentRequest): Reply => {
    const url = new URL(request.path, 'http://app.test');
    const body = typeof request.body === 'string' ? (JSON.parse(request.body) as Record<string, string>) : {};
    const [, , area, action] = url.pathname.split('/');
    const me = caller(request);
    if (area === 'auth') {
      switch (action) {
        case 'status':
          return { body: { needsSetup: users.length === 0, salonName: null } };
        case 'me':
          return me ? { body: { ok: true, account: account(me) } } : notLoggedIn;
        case 'login': {
          const found = users.find((u) => u.userId.toLowerCase() === String(body.userId).toLowerCase());
          if (!found || found.password !== body.password || !found.active) {
            return { status: 401, body: { error: 'Invalid ID or PIN / password.' } };
          }
          return { body: { ok: true, account: account(found), session: sessionFor(found.id) } };
        }
        case 'setup': {
          const owner = { id: 'user-owner', userId: body.userId ?? '', name: body.ownerName ?? '', role: 'owner', password: body.password ?? '', active: true };
          users.push(owner);
          return { body: { ok: true, account: account(owner), session: sessionFor(owner.id) } };
        }
        case 'logout':
          return { body: { ok: true } };
      }
    }
    if (area === 'users') {
      if (!me) return notLoggedIn;
      if (request.method === 'GET') return { body: { rows: users.map(account) } };
      if (request.method === 'POST') {
        const created = { id: `user-${users.length + 1}`, active: true, ...body } as (typeof users)[number];
        users.push(created);
        return { body: { ok: true, account: account(created) } };
      }
      if (request.method === 'PUT') {
        const target = users.find((u) => u.id === body.id);
        if (!target) return { status: 404, body: { error: 'User not found.' } };
        Object.assign(target, body);
        return { body: { ok: true, account: account(target) } };
      }
      if (request.method === 'DELETE') {
        const at = users.findIndex((u) => u.id === url.searchParams.get('id'));
        if (at >= 0) users.splice(at, 1);
        return { body: { ok: true } };
      }
    }
    if (area === 'data' && action) {
      if (!me && !PUBLIC_TABLES.has(action)) return notLoggedIn;
      if (SINGLETONS.has(action)) return { body: { row: singletons[action] ?? {} } };
      return { body: { rows: [] } };
    }
    if (area === 'legacy') return { body: { imported: true } };
    return { status: 404, body: { error: 'Not found.' } };
  };

  const sent = stubFetch((request) => {
    for (const override of overrides) {
      const reply = override(request);
      if (reply) return reply;
    }
    return answer(request);
  });

  return {
    sent,
    users,
    /** Consulted before the routes; answer undefined to let a request through. */
    override(fn: Override) {
      overrides.push(fn);
    },
    /** Puts a valid session for this account into browser storage, as after a remembered sign-in. */
    signIn(id: string) {
      storeSession(sessionFor(id));
    },
    /** Ends every session on the core's side. */
    endSessions() {
      tokens.clear();
    },
    requests: (method: string, path: string) => sent.filter((r) => r.method === method && r.path === path),
  };
}

export const OWNER: FakeAccount = { id: 'user-1', userId: 'owner', name: 'Asha Rao', role: 'owner', password: 'secret-owner' };
export const MANAGER: FakeAccount = { id: 'user-2', userId: 'mona', name: 'Mona Iyer', role: 'manager', password: 'secret-mona' };
export const STAFF: FakeAccount = { id: 'user-3', userId: 'sam', name: 'Sam Das', role: 'staff', password: 'secret-sam1' };
