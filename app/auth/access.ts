// Roles, modules and the permission matrix. The data itself lives in one file
// shared with the core, so the interface never offers what the API refuses.
import rules from '../../assets/access-rules.json';

// Declared once here; access.test.ts checks that the shared file still matches.
export const ROLE_IDS = ['owner', 'manager', 'staff', 'receptionist'] as const;
export const MODULE_IDS = [
  'dashboard',
  'customers',
  'services',
  'staff',
  'appointments',
  'billing',
  'inventory',
  'expenses',
  'payments',
  'offers',
  'feedback',
  'reports',
  'gallery',
  'whatsapp',
  'settings',
] as const;

export type Role = (typeof ROLE_IDS)[number];
export type ModuleId = (typeof MODULE_IDS)[number];
export type PermissionMatrix = Record<Role, Record<ModuleId, boolean>>;

export interface RoleOption {
  id: Role;
  label: string;
}

export const ROLE_OPTIONS: readonly RoleOption[] = rules.roles as RoleOption[];

const ROLE_SET: ReadonlySet<string> = new Set(ROLE_IDS);
const MODULE_SET: ReadonlySet<string> = new Set(MODULE_IDS);

export function isRole(value: unknown): value is Role {
  return typeof value === 'string' && ROLE_SET.has(value);
}

export function isModuleId(value: unknown): value is ModuleId {
  return typeof value === 'string' && MODULE_SET.has(value);
}

/** The label of a role id, or the id itself when it names no role. */
export function roleLabel(role: string): string {
  return ROLE_OPTIONS.find((option) => option.id === role)?.label ?? role;
}

export function modulesFrom(allowed: readonly string[]): Record<ModuleId, boolean> {
  const listed = new Set(allowed);
  return Object.fromEntries(MODULE_IDS.map((id) => [id, listed.has(id)])) as Record<ModuleId, boolean>;
}

const defaultRows = rules.defaultPermissions as Record<Role, string[]>;

export const DEFAULT_PERMISSIONS: PermissionMatrix = Object.fromEntries(
  ROLE_IDS.map((role) => [role, modulesFrom(defaultRows[role])]),
) as PermissionMatrix;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The effective matrix of any stored value: booleans over the defaults, the owner always allowed. */
export function normalizePermissions(stored: unknown): PermissionMatrix {
  const source = isObject(stored) ? stored : {};
  const matrix = {} as PermissionMatrix;
  for (const role of ROLE_IDS) {
    const row = isObject(source[role]) ? source[role] : {};
    matrix[role] = Object.fromEntries(
      MODULE_IDS.map((id) => {
        const value = row[id];
        return [id, role === 'owner' || (typeof value === 'boolean' ? value : DEFAULT_PERMISSIONS[role][id])];
      }),
    ) as Record<ModuleId, boolean>;
  }
  return matrix;
}

const tableReads = rules.tableRules as Record<string, { read: unknown }>;

/** Whether the core answers a read of this table to someone who is not signed in. */
export function readableWithoutSession(table: string): boolean {
  return tableReads[table]?.read === 'any';
}
