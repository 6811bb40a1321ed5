import type { Role } from './access';

/** An account as the accounts routes answer it. */
export interface Account {
  id: string;
  userId: string;
  name: string;
  /** Normally a `Role`; a restored record may hold any text. */
  role: Role | (string & {});
  active: boolean;
  createdAt: string;
  /** Always empty in the interface: the hash never leaves the core. */
  passwordHash: string;
}

/** The stored account; only the core ever sees its hash. */
export type UserRecord = Account;

export type SignInResult = { ok: true; role: string } | { ok: false; error: string };
export type ChangeResult = { ok: true } | { ok: false; error: string };

export interface SetupDetails {
  salonName: string;
  ownerName: string;
  phone: string;
  userId: string;
  password: string;
}

export interface NewAccount {
  userId: string;
  name: string;
  role: string;
  password: string;
}

export interface AccountChanges {
  name?: string;
  role?: string;
  active?: boolean;
  newPassword?: string;
}

/** The browser-storage session; kept by the request layer. */
export type { StoredSession as SessionRecord } from '../data/session';
