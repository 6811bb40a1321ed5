import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { UNAUTHORIZED_EVENT } from '../data/events';
import { AccessControlProvider, ACTIVE_ROLE_KEY, useAccessControl } from './AccessControlProvider';
import { fakeCore, MANAGER, OWNER, STAFF } from '../testing';
import { UsersProvider, useUsers } from './UsersProvider';

const useBoth = () => ({ users: useUsers(), access: useAccessControl() });
const wrapper = ({ children }: { children: ReactNode }) => (
  <UsersProvider>
    <AccessControlProvider>{children}</AccessControlProvider>
  </UsersProvider>
);

async function ready<T>(useValue: () => T, withAccess = false) {
  let authReady = false;
  const hook = renderHook(
    () => {
      authReady = useUsers().authReady;
      return useValue();
    },
    { wrapper: withAccess ? wrapper : UsersProvider },
  );
  await waitFor(() => expect(authReady).toBe(true));
  await act(async () => undefined);
  return hook;
}

function countUnauthorized() {
  const seen = vi.fn();
  window.addEventListener(UNAUTHORIZED_EVENT, seen);
  onTestFinished(() => window.removeEventListener(UNAUTHORIZED_EVENT, seen));
  return seen;
}

describe('UsersProvider start-up', () => {
  it('on a fresh device is ready, needs setup and raises no event', async () => {
    fakeCore();
    const seen = countUnauthorized();
    const { result } = await ready(useUsers);
    expect(result.current).toMatchObject({ needsSetup: true, currentUser: null, sessionExpired: false });
    expect(seen).not.toHaveBeenCalled();
  });

  it('resumes a stored session, keeps no hash and loads the owner list', async () => {
    const core = fakeCore({ accounts: [OWNER, STAFF] });
    core.signIn(OWNER.id);
    const { result } = await ready(useUsers);
    expect(result.current.currentUser).toMatchObject({ id: OWNER.id, passwordHash: '' });
    await waitFor(() => expect(result.current.users.map((u) => u.id)).toEqual([OWNER.id, STAFF.id]));
    expect(result.current.users.every((u) => u.passwordHash === '')).toBe(true);
  });

  it('does not load the list for anyone but the owner', async () => {
    const core = fakeCore({ accounts: [OWNER, MANAGER] });
    core.signIn(MANAGER.id);
    const { result } = await ready(useUsers);
    expect(result.current.currentUser?.id).toBe(MANAGER.id);
    expect(core.requests('GET', '/api/users')).toHaveLength(0);
  });

  it('is ready and signed out when the core cannot be reached', async () => {
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('Failed to fetch')));
    const { result } = await ready(useUsers);
    expect(result.current).toMatchObject({ currentUser: null, needsSetup: false });
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});

describe('the session-ended path', () => {
  it('ends a signed-in view once, and ignores refusals while signed out', async () => {
    const core = fakeCore({ accounts: [OWNER, STAFF] });
    core.signIn(STAFF.id);
    const { result } = await ready(useUsers);
    act(() => void window.dispatchEvent(new Event(UNAUTHORIZED_EVENT)));
    expect(result.current).toMatchObject({ currentUser: null, sessionExpired: true, users: [] });

    await act(() => result.current.logout());
    expect(result.current.sessionExpired).toBe(false);
    act(() => void window.dispatchEvent(new Event(UNAUTHORIZED_EVENT)));
    expect(result.current.sessionExpired).toBe(false);
  });

  it('keeps the ended-session flag through a wrong sign-in and clears it on a good one', async () => {
    const core = fakeCore({ accounts: [STAFF] });
    core.signIn(STAFF.id);
    const seen = countUnauthorized();
    const { result } = await ready(useUsers);
    act(() => void window.dispatchEvent(new Event(UNAUTHORIZED_EVENT)));
    seen.mockClear();

    const wrong = await act(() => result.current.login('sam', 'nope', false));
    expect(wrong).toEqual({ ok: false, error: 'Invalid ID or PIN / password.' });
    expect(result.current.sessionExpired).toBe(true);
    expect(seen).not.toHaveBeenCalled();

    const good = await act(() => result.current.login('SAM', STAFF.password, true));
    expect(good).toEqual({ ok: true, role: 'staff' });
    expect(result.current).toMatchObject({ sessionExpired: false, currentUser: { id: STAFF.id } });
    expect(JSON.parse(core.requests('POST', '/api/auth/login').at(-1)?.body as string)).toEqual({
      userId: 'SAM',
      password: STAFF.password,
      remember: true,
    });
  });
});

describe('UsersProvider operations', () => {
  it.each([
    ['a sentence', { status: 400, body: { error: 'Enter the owner name.' } }, 'Enter the owner name.'],
    ['no sentence', { status: 500, body: {} }, 'Could not finish setup.'],
  ])('setup refused with %s answers it and stays on setup', async (_, reply, error) => {
    const core = fakeCore();
    const { result } = await ready(useUsers);
    core.override((r) => (r.path === '/api/auth/setup' ? reply : undefined));
    const details = { salonName: 'Glow', ownerName: ' ', phone: '', userId: 'owner', password: 'x1y2z3' };
    expect(await act(() => result.current.setupOwner(details))).toEqual({ ok: false, error });
    expect(result.current.needsSetup).toBe(true);
  });

  it('answers the connection sentence when a sign-in cannot be sent', async () => {
    fakeCore({ accounts: [STAFF] });
    const { result } = await ready(useUsers);
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('Failed to fetch')));
    expect(await act(() => result.current.login('sam', 'x', false))).toEqual({
      ok: false,
      error: 'Could not reach the server. Check your connection and try again.',
    });
  });

  it('updates the signed-in account in place and re-reads the list after a refused delete', async () => {
    const core = fakeCore({ accounts: [OWNER, STAFF] });
    core.signIn(OWNER.id);
    const { result } = await ready(useUsers);
    await waitFor(() => expect(result.current.users).toHaveLength(2));

    expect(await act(() => result.current.updateUser(OWNER.id, { name: 'Asha R.' }))).toEqual({ ok: true });
    expect(result.current.currentUser?.name).toBe('Asha R.');
    expect(JSON.parse(core.requests('PUT', '/api/users')[0]?.body as string)).toEqual({ id: OWNER.id, name: 'Asha R.' });

    core.override((r) =>
      r.method === 'DELETE' ? { status: 403, body: { error: 'An owner account cannot be deleted.' } } : undefined,
    );
    const listReads = core.requests('GET', '/api/users').length;
    await act(() => result.current.deleteUser(STAFF.id));
    expect(core.requests('GET', '/api/users')).toHaveLength(listReads + 1);
    expect(result.current.users.map((u) => u.id)).toEqual([OWNER.id, STAFF.id]);
  });
});

describe('AccessControlProvider', () => {
  it.each([
    ['the owner with a stored choice', OWNER, 'staff', 'staff'],
    ['the owner with a stored text that is no role', OWNER, 'admin', 'owner'],
    ['a manager, whatever the owner chose', MANAGER, 'receptionist', 'manager'],
  ])('gives %s the right active role', async (_, account, stored, role) => {
    localStorage.setItem(ACTIVE_ROLE_KEY, stored);
    const core = fakeCore({ accounts: [OWNER, MANAGER] });
    core.signIn(account.id);
    const { result } = await ready(useBoth, true);
    expect(result.current.access.role).toBe(role);
    expect(localStorage.getItem(ACTIVE_ROLE_KEY)).toBe(stored);
  });

  it('follows the chosen role, stores it, and keeps the owner above a stored matrix', async () => {
    const core = fakeCore({ accounts: [OWNER], tables: { permissions: { owner: { settings: false }, staff: { reports: true } } } });
    core.signIn(OWNER.id);
    const { result } = await ready(useBoth, true);
    expect(result.current.access.isAllowed('settings')).toBe(true);
    expect(result.current.access.isAllowed('admin')).toBe(false);

    act(() => result.current.access.setRole('staff'));
    expect(localStorage.getItem(ACTIVE_ROLE_KEY)).toBe('staff');
    expect(result.current.access.isAllowed('reports')).toBe(true);
    expect(result.current.access.isAllowed('billing')).toBe(false);
  });

  it('treats nobody signed in as staff', async () => {
    fakeCore({ accounts: [OWNER] });
    const { result } = await ready(useBoth, true);
    expect(result.current.access.role).toBe('staff');
  });
});

it.each<[() => unknown, string]>([
  [useUsers, 'useUsers must be used within UsersProvider'],
  [useAccessControl, 'useAccessControl must be used within AccessControlProvider'],
])('%o outside its provider fails with its sentence', (useValue, message) => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  expect(() => renderHook(useValue)).toThrow(new Error(message));
});
