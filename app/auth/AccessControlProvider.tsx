import { useCallback, useMemo, useState, type ReactNode } from 'react';
import { stateContext } from '../data/providers/context';
import { useSingleton } from '../data/useSingleton';
import { isModuleId, isRole, normalizePermissions, type PermissionMatrix, type Role } from './access';
import { useUsers } from './UsersProvider';

export const ACTIVE_ROLE_KEY = 'tressly-active-role';

export interface AccessControlValue {
  /** The role the interface is shown as: the account's own, or the owner's "View as" choice. */
  role: Role;
  setRole: (role: Role) => void;
  permissions: PermissionMatrix;
  isAllowed: (module: string) => boolean;
}

const [AccessControlContext, useAccessControl] = stateContext<AccessControlValue>(
  'useAccessControl',
  'AccessControlProvider',
);
export { useAccessControl };

function readViewAs(): Role | null {
  try {
    const stored = window.localStorage.getItem(ACTIVE_ROLE_KEY);
    return isRole(stored) ? stored : null;
  } catch {
    return null;
  }
}

function writeViewAs(role: Role): void {
  try {
    window.localStorage.setItem(ACTIVE_ROLE_KEY, role);
  } catch {
    // the choice then lasts for this sign-in only
  }
}

export function AccessControlProvider({ children }: { children: ReactNode }) {
  const { currentUser } = useUsers();
  const [viewAs, setViewAs] = useState<Role | null>(readViewAs);
  const [stored] = useSingleton<object>('permissions', {});

  const accountRole: Role = isRole(currentUser?.role) ? currentUser.role : 'staff';
  const role: Role = accountRole === 'owner' ? (viewAs ?? 'owner') : accountRole;
  const permissions = useMemo(() => normalizePermissions(stored), [stored]);

  const setRole = useCallback((next: Role) => {
    if (!isRole(next)) return;
    setViewAs(next);
    writeViewAs(next);
  }, []);

  const value = useMemo<AccessControlValue>(
    () => ({
      role,
      setRole,
      permissions,
      isAllowed: (module) => isModuleId(module) && permissions[role][module],
    }),
    [role, setRole, permissions],
  );
  return <AccessControlContext.Provider value={value}>{children}</AccessControlContext.Provider>;
}
