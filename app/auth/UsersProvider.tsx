import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { apiRequest } from '../data/api';
import { UNAUTHORIZED_EVENT } from '../data/events';
import { stateContext } from '../data/providers/context';
import { decodeAccount } from '../data/rows/accounts';
import type { Account, AccountChanges, ChangeResult, NewAccount, SetupDetails, SignInResult } from './types';

export interface UsersValue {
  /** The owner's view of every account; empty for anyone else. */
  users: Account[];
  currentUser: Account | null;
  authReady: boolean;
  /** The last signed-in view was ended by a 401 answer. */
  sessionExpired: boolean;
  needsSetup: boolean;
  /** The data file could not be used at start; the entry screen shows this instead of signing in. */
  storeFault: StoreFault | null;
  /** The data file was set aside and a new, empty one opened: the first-run screen follows. */
  storeStartedAfresh: () => void;
  login: (userId: string, password: string, remember: boolean) => Promise<SignInResult>;
  logout: () => Promise<void>;
  setupOwner: (details: SetupDetails) => Promise<SignInResult>;
  addUser: (account: NewAccount) => Promise<ChangeResult>;
  updateUser: (id: string, changes: AccountChanges) => Promise<ChangeResult>;
  /** Takes the account out at once; a refusal brings the list back as stored and says why. */
  deleteUser: (id: string) => Promise<ChangeResult>;
}

export interface StoreFault {
  kind: 'damaged' | 'empty';
  message: string;
}

const [UsersContext, useUsers] = stateContext<UsersValue>('useUsers', 'UsersProvider');
export { useUsers };

export const CONNECTION_MESSAGE = 'Could not reach the server. Check your connection and try again.';
const SILENT = { notifyUnauthorized: false } as const;

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const toAccount = decodeAccount;

function storeFaultOf(result: { ok: boolean; status: number; data: unknown }): StoreFault | null {
  if (result.ok || result.status !== 503 || !isObject(result.data)) return null;
  const { storeFault: kind, error } = result.data;
  if ((kind !== 'damaged' && kind !== 'empty') || typeof error !== 'string') return null;
  return { kind, message: error };
}

const accountOf = (result: { ok: boolean; data: unknown }) =>
  result.ok && isObject(result.data) ? toAccount(result.data.account) : null;

function errorOf(data: unknown, fallback: string): string {
  const error = isObject(data) ? data.error : undefined;
  return typeof error === 'string' && error !== '' ? error : fallback;
}

const jsonBody = (method: string, body: object) => ({ method, body: JSON.stringify(body) });

export function UsersProvider({ children }: { children: ReactNode }) {
  const [users, setUsers] = useState<Account[]>([]);
  const [currentUser, setCurrentUser] = useState<Account | null>(null);
  const [authReady, setAuthReady] = useState(false);
  const [sessionExpired, setSessionExpired] = useState(false);
  const [needsSetup, setNeedsSetup] = useState(false);
  const [storeFault, setStoreFault] = useState<StoreFault | null>(null);
  const signedIn = useRef<Account | null>(null);

  const showAccount = useCallback((account: Account | null) => {
    signedIn.current = account;
    setCurrentUser(account);
  }, []);

  useEffect(() => {
    let live = true;
    (async () => {
      let account: Account | null = null;
      try {
        const status = await apiRequest('/api/auth/status', {}, SILENT);
        if (live && status.ok && isObject(status.data) && status.data.needsSetup === true) setNeedsSetup(true);
        const fault = storeFaultOf(status);
        if (live && fault) setStoreFault(fault);
        // Nobody can be signed in while the data file cannot be read.
        if (!fault) account = accountOf(await apiRequest('/api/auth/me', {}, SILENT));
      } catch {
        account = null;
      }
      if (!live) return;
      showAccount(account);
      setAuthReady(true);
    })();
    return () => {
      live = false;
    };
  }, [showAccount]);

  useEffect(() => {
    const onUnauthorized = () => {
      // Refusals seen while nobody is signed in (customer mode) end nothing.
      if (signedIn.current === null) return;
      showAccount(null);
      setUsers([]);
      setSessionExpired(true);
    };
    window.addEventListener(UNAUTHORIZED_EVENT, onUnauthorized);
    return () => window.removeEventListener(UNAUTHORIZED_EVENT, onUnauthorized);
  }, [showAccount]);

  const readList = useCallback(async (stillWanted: () => boolean) => {
    try {
      const result = await apiRequest<{ rows?: unknown }>('/api/users');
      if (!stillWanted() || !result.ok || !Array.isArray(result.data.rows)) return;
      setUsers(result.data.rows.map(toAccount).filter((a): a is Account => a !== null));
    } catch {
      // the list stays as it is
    }
  }, []);

  const ownerId = currentUser?.role === 'owner' ? currentUser.id : null;
  useEffect(() => {
    if (ownerId === null) return;
    let wanted = true;
    void readList(() => wanted && signedIn.current?.role === 'owner');
    return () => {
      wanted = false;
    };
  }, [ownerId, readList]);

  const login = useCallback<UsersValue['login']>(
    async (userId, password, remember) => {
      try {
        const result = await apiRequest('/api/auth/login', jsonBody('POST', { userId, password, remember }), SILENT);
        const account = accountOf(result);
        if (!account) return { ok: false, error: errorOf(result.data, 'Invalid ID or password.') };
        setSessionExpired(false);
        showAccount(account);
        return { ok: true, role: account.role };
      } catch {
        return { ok: false, error: CONNECTION_MESSAGE };
      }
    },
    [showAccount],
  );

  const setupOwner = useCallback<UsersValue['setupOwner']>(
    async ({ salonName, ownerName, phone, userId, password }) => {
      try {
        const body = { salonName, ownerName, phone, userId, password };
        const result = await apiRequest('/api/auth/setup', jsonBody('POST', body), SILENT);
        const account = accountOf(result);
        if (!account) return { ok: false, error: errorOf(result.data, 'Could not finish setup.') };
        setNeedsSetup(false);
        showAccount(account);
        return { ok: true, role: account.role };
      } catch {
        return { ok: false, error: CONNECTION_MESSAGE };
      }
    },
    [showAccount],
  );

  const logout = useCallback(async () => {
    setSessionExpired(false);
    showAccount(null);
    setUsers([]);
    try {
      await apiRequest('/api/auth/logout', { method: 'POST' }, SILENT);
    } catch {
      // signed out here whatever the core answered
    }
  }, [showAccount]);

  const addUser = useCallback<UsersValue['addUser']>(async ({ userId, name, role, password }) => {
    try {
      const result = await apiRequest('/api/users', jsonBody('POST', { userId, name, role, password }));
      const account = accountOf(result);
      if (!account) return { ok: false, error: errorOf(result.data, 'Could not create the account.') };
      setUsers((list) => [...list, account]);
      return { ok: true };
    } catch {
      return { ok: false, error: CONNECTION_MESSAGE };
    }
  }, []);

  const updateUser = useCallback<UsersValue['updateUser']>(
    async (id, changes) => {
      try {
        const result = await apiRequest('/api/users', jsonBody('PUT', { id, ...changes }));
        const account = accountOf(result);
        if (!account) return { ok: false, error: errorOf(result.data, 'Could not save the changes.') };
        setUsers((list) => list.map((user) => (user.id === account.id ? account : user)));
        if (signedIn.current?.id === account.id) showAccount(account);
        return { ok: true };
      } catch {
        return { ok: false, error: CONNECTION_MESSAGE };
      }
    },
    [showAccount],
  );

  const deleteUser = useCallback<UsersValue['deleteUser']>(
    async (id) => {
      setUsers((list) => list.filter((user) => user.id !== id));
      let outcome: ChangeResult;
      try {
        const result = await apiRequest(`/api/users?id=${encodeURIComponent(id)}`, { method: 'DELETE' });
        outcome = result.ok ? { ok: true } : { ok: false, error: errorOf(result.data, 'Could not remove the account.') };
      } catch {
        outcome = { ok: false, error: CONNECTION_MESSAGE };
      }
      if (!outcome.ok) await readList(() => signedIn.current?.role === 'owner');
      return outcome;
    },
    [readList],
  );

  const storeStartedAfresh = useCallback(() => {
    setStoreFault(null);
    setNeedsSetup(true);
  }, []);

  const value = useMemo<UsersValue>(
    () => ({
      users,
      currentUser,
      authReady,
      sessionExpired,
      needsSetup,
      storeFault,
      storeStartedAfresh,
      login,
      logout,
      setupOwner,
      addUser,
      updateUser,
      deleteUser,
    }),
    [
      users,
      currentUser,
      authReady,
      sessionExpired,
      needsSetup,
      storeFault,
      storeStartedAfresh,
      login,
      logout,
      setupOwner,
      addUser,
      updateUser,
      deleteUser,
    ],
  );
  return <UsersContext.Provider value={value}>{children}</UsersContext.Provider>;
}
