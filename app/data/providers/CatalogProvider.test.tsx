import { act, renderHook, waitFor } from '@testing-library/react';
import type { Offer, Service, StaffMember } from '../rows';
import { ownerCore } from '../../testing';
import { CatalogProvider, useCatalog } from './CatalogProvider';

const asha: StaffMember = { id: 'st-1', name: 'Asha', role: 'Stylist', status: 'busy', mobile: '98765 43210', salary: 25000, joiningDate: '2025-04-01', badge: 'gold' } as StaffMember;
const cut: Service = { id: 'svc-1', name: 'Cut', category: 'Hair', description: 'Wash and cut', durationMinutes: 30, price: 500, offerPrice: null, enabled: false };
const weekend: Offer = { id: 'off-1', title: 'Weekend', description: 'Combo', discount: '20% off', discountType: 'percent', discountValue: 20, couponCode: 'WK', usageLimit: 5, active: true, timesUsed: 3 };

async function renderCatalog() {
  const server = ownerCore({ staff: [asha], services: [cut], offers: [weekend] });
  const hook = renderHook(useCatalog, { wrapper: CatalogProvider });
  await waitFor(() => expect(hook.result.current.staff).toHaveLength(1));
  const stored = (table: string) => server.tables.get(table)?.[0] as Record<string, unknown> | undefined;
  return { ...hook, stored };
}

describe('CatalogProvider updates', () => {
  it('removes the keys given emptied and keeps every other field of the row', async () => {
    const { result, stored } = await renderCatalog();
    act(() => {
      result.current.updateStaff('st-1', { name: 'Asha R', mobile: undefined, salary: undefined, joiningDate: undefined });
      result.current.updateService('svc-1', { price: 600, description: undefined });
      result.current.updateOffer('off-1', { title: 'Weekend+', couponCode: undefined, usageLimit: undefined });
    });
    await waitFor(() => expect(stored('offers')).toMatchObject({ title: 'Weekend+' }));
    expect(stored('staff')).toEqual({ id: 'st-1', name: 'Asha R', role: 'Stylist', status: 'busy', badge: 'gold' });
    expect(stored('services')).toEqual({ id: 'svc-1', name: 'Cut', category: 'Hair', durationMinutes: 30, price: 600, offerPrice: null, enabled: false });
    expect(stored('offers')).toEqual({ ...weekend, title: 'Weekend+', couponCode: undefined, usageLimit: undefined });
    expect(Object.keys(stored('offers') ?? {})).not.toContain('couponCode');
    // The list in memory matches what was stored.
    expect(Object.keys(result.current.staff[0] ?? {})).not.toContain('mobile');
    expect(Object.keys(result.current.services[0] ?? {})).not.toContain('description');
  });

  // Rows of another version: a status none of the six, an offer without a type, a number as text.
  it('writes only the changed fields over the stored row, keeping what the decoder could not read', async () => {
    const oddStaff = { id: 'st-1', name: 'Asha', role: 'Stylist', status: 'on-holiday', salary: '25000', badge: 'gold' };
    const oddOffer = { id: 'off-1', title: 'Weekend', description: 'Combo', discount: '20% off', discountValue: 20, active: true, timesUsed: 3, tier: 2 };
    const server = ownerCore({ staff: [oddStaff], offers: [oddOffer] });
    const { result } = renderHook(useCatalog, { wrapper: CatalogProvider });
    await waitFor(() => expect(result.current.offers).toHaveLength(1));
    expect(result.current.staff[0]).toMatchObject({ status: undefined, salary: 25000 });
    expect(result.current.offers[0]).toMatchObject({ discountType: 'percent' });

    // As the edit forms pass them: every form field, changed or not.
    const member = result.current.staff[0]!;
    await act(() => result.current.updateStaff('st-1', { name: 'Asha R', role: member.role, salary: member.salary, mobile: undefined }));
    const offer = result.current.offers[0]!;
    await act(() => result.current.updateOffer('off-1', { ...offer, active: false }));
    await act(() => result.current.updateOffer('off-1', { ...result.current.offers[0]!, title: 'Weekend+' }));

    expect(server.tables.get('staff')?.[0]).toEqual({ ...oddStaff, name: 'Asha R' });
    expect(server.tables.get('offers')?.[0]).toEqual({ ...oddOffer, title: 'Weekend+', active: false });
    expect(result.current.offers[0]).toMatchObject({ title: 'Weekend+', active: false, discountType: 'percent' });
  });

  it('keeps the id whatever the fields say', async () => {
    const { result, stored } = await renderCatalog();
    await act(() => result.current.updateService('svc-1', { id: 'svc-2', name: 'Trim' }));
    await waitFor(() => expect(stored('services')).toMatchObject({ id: 'svc-1', name: 'Trim' }));
  });
});

// Node reads TZ afresh whenever it is assigned.
declare const process: { env: Record<string, string | undefined> };

describe('today’s attendance follows the local day', () => {
  let savedZone: string | undefined;
  beforeAll(() => {
    savedZone = process.env.TZ;
    // 23:30 here is already the next day in UTC.
    process.env.TZ = 'America/New_York';
  });
  afterAll(() => {
    if (savedZone === undefined) delete process.env.TZ;
    else process.env.TZ = savedZone;
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ['the local day', '2026-03-05', 'absent'],
    ['the UTC day', '2026-03-06', 'busy'],
  ])('a mark for %s (%s) at 23:30 local time leaves the status %s', async (_, day, status) => {
    const { result, stored } = await renderCatalog();
    // The clock of the moment of marking decides.
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 2, 5, 23, 30));
    expect(new Date().toISOString().slice(0, 10)).toBe('2026-03-06');
    await act(() => result.current.markAttendance('st-1', day, 'absent'));
    expect(stored('attendance')).toEqual({ id: `attendance-st-1-${day}`, staffId: 'st-1', date: day, status: 'absent' });
    expect(stored('staff')).toMatchObject({ status });
  });
});
