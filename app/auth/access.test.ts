// @vitest-environment node
import rules from '../../assets/access-rules.json';
import { DEFAULT_PERMISSIONS, MODULE_IDS, normalizePermissions, ROLE_IDS, ROLE_OPTIONS, roleLabel } from './access';

const allowed = (row: Record<string, boolean>) => Object.keys(row).filter((id) => row[id]);

describe('the shared access rules', () => {
  it('hold exactly the roles and modules the interface is typed with', () => {
    expect(rules.roles.map((r) => r.id)).toEqual([...ROLE_IDS]);
    expect(rules.modules).toEqual([...MODULE_IDS]);
    expect(Object.keys(rules.defaultPermissions).sort()).toEqual([...ROLE_IDS].sort());
    for (const row of Object.values(rules.defaultPermissions)) {
      expect(row.filter((id) => !(MODULE_IDS as readonly string[]).includes(id))).toEqual([]);
    }
  });

  it('give each role its default modules', () => {
    expect(ROLE_OPTIONS.map((o) => o.label)).toEqual(['Owner', 'Manager', 'Staff', 'Receptionist']);
    expect(allowed(DEFAULT_PERMISSIONS.owner)).toHaveLength(15);
    expect(allowed(DEFAULT_PERMISSIONS.manager)).toEqual(MODULE_IDS.filter((id) => id !== 'expenses'));
    expect(allowed(DEFAULT_PERMISSIONS.staff)).toEqual(['dashboard', 'customers', 'services', 'staff', 'appointments']);
  });
});

describe('normalizePermissions', () => {
  it.each<[string, unknown]>([
    ['nothing', undefined],
    ['a text', 'owner'],
    ['an array', [1, 2]],
    ['an empty object', {}],
  ])('gives the defaults for %s', (_, stored) => {
    expect(normalizePermissions(stored)).toEqual(DEFAULT_PERMISSIONS);
  });

  it('keeps stored booleans only, drops unknown entries and always allows the owner', () => {
    const matrix = normalizePermissions({
      owner: Object.fromEntries(MODULE_IDS.map((id) => [id, false])),
      manager: { expenses: true, billing: 'false', reports: 1, extra: true },
      staff: { dashboard: false },
      intruder: { dashboard: true },
    });
    expect(allowed(matrix.owner)).toHaveLength(15);
    expect(matrix.manager).toEqual({ ...DEFAULT_PERMISSIONS.manager, expenses: true });
    expect(matrix.staff.dashboard).toBe(false);
    expect(Object.keys(matrix)).toEqual([...ROLE_IDS]);
  });
});

it('labels an unknown role with its own id', () => {
  expect(roleLabel('receptionist')).toBe('Receptionist');
  expect(roleLabel('stylist')).toBe('stylist');
});
