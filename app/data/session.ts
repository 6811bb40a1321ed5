// The sign-in token handed out by setup and sign-in. It lives under one key, in
// local storage when remembered and in session storage otherwise, never in both.

export const SESSION_KEY = 'velmora-session';

export interface StoredSession {
  token: string;
  expiresAt: number;
  remembered: boolean;
}

function storages(): Storage[] {
  const found: Storage[] = [];
  // Reading either property can throw when the web view refuses storage.
  for (const get of [() => window.sessionStorage, () => window.localStorage]) {
    try {
      const storage = get();
      if (storage) found.push(storage);
    } catch {
      // unusable storage: skipped
    }
  }
  return found;
}

export function isStoredSession(value: unknown): value is StoredSession {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  return (
    typeof v.token === 'string' &&
    v.token !== '' &&
    typeof v.expiresAt === 'number' &&
    typeof v.remembered === 'boolean'
  );
}

export function clearStoredSession(): void {
  for (const storage of storages()) {
    try {
      storage.removeItem(SESSION_KEY);
    } catch {
      // ignored: nothing more can be done
    }
  }
}

export function storeSession(session: StoredSession): void {
  clearStoredSession();
  let storage: Storage | undefined;
  try {
    storage = session.remembered ? window.localStorage : window.sessionStorage;
  } catch {
    return;
  }
  try {
    storage.setItem(SESSION_KEY, JSON.stringify(session));
  } catch {
    // a full or refused storage leaves the device signed out
  }
}

/** The token of the stored session that has not expired; spoilt or expired entries are removed. */
export function currentToken(): string | null {
  for (const storage of storages()) {
    try {
      const text = storage.getItem(SESSION_KEY);
      if (text === null) continue;
      let parsed: unknown;
      try {
        parsed = JSON.parse(text);
      } catch {
        parsed = undefined;
      }
      if (isStoredSession(parsed) && parsed.expiresAt > Date.now()) return parsed.token;
      storage.removeItem(SESSION_KEY);
    } catch {
      // ignored: try the other storage
    }
  }
  return null;
}
