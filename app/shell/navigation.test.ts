// @vitest-environment node
import { DEFAULT_PERMISSIONS, isModuleId, type Role } from '../auth/access';
import { NAV_GROUPS, NAV_ITEMS, pageShown, pageTitle } from './navigation';

const allowedFor = (role: Role) => (id: string) => isModuleId(id) && DEFAULT_PERMISSIONS[role][id];

describe('the page shown', () => {
  it.each<[string, (id: string) => boolean, string]>([
    ['an allowed page', allowedFor('manager'), 'billing'],
    ['a refused page', allowedFor('manager'), 'expenses'],
    ['an id without a route', allowedFor('owner'), 'nowhere'],
    ['admin, for any role', allowedFor('staff'), 'admin'],
  ])('for %s', (_, isAllowed, requested) => {
    const expected = requested === 'expenses' || requested === 'nowhere' ? 'dashboard' : requested;
    expect(pageShown(requested, isAllowed)).toBe(expected);
  });

  it('falls back to the first allowed entry in navigation order, or the dashboard', () => {
    expect(pageShown('expenses', (id) => id === 'reports' || id === 'billing')).toBe('billing');
    expect(pageShown('expenses', () => false)).toBe('dashboard');
  });

  it('is titled by the entry label, or Admin Panel', () => {
    expect(pageTitle('appointments')).toBe('Book Appointments');
    expect(pageTitle('admin')).toBe('Admin Panel');
  });
});

it('lists every module once, grouped in group order', () => {
  expect(new Set(NAV_ITEMS.map((item) => item.id)).size).toBe(15);
  const groupOrder = NAV_ITEMS.map((item) => NAV_GROUPS.indexOf(item.group));
  expect(groupOrder).toEqual([...groupOrder].sort());
});
