// @vitest-environment node
import { auditLineOf, describeAuditEntry, formatAuditTime, isRestorable } from './auditEntry';
import { bill, expense } from './auditFixtures';

describe('describeAuditEntry', () => {
  it.each([
    [bill('1'), 'Bill VL-1 · Meera · ₹1,500'],
    [bill('2', { before: { customerName: '', totalAmount: 123456.5 } }), 'Bill bill-2 · ₹1,23,456.5'],
    [bill('3', { before: { billNumber: 7, totalAmount: '900' } }), 'Bill 7'],
    [expense('4'), 'Expense · Rent · March · ₹20,000'],
    [expense('5', { before: { category: '', details: '', amount: 'ten' } }), 'Expense'],
    [expense('6', { before: undefined }), 'Expense'],
  ])('describes %j', (entry, text) => {
    expect(describeAuditEntry(entry)).toBe(text);
  });
});

describe('isRestorable', () => {
  it.each([
    [bill('1'), true],
    [bill('2', { action: 'update' }), false],
    [bill('3', { restoredAt: '2026-03-02T10:00:00.000Z' }), false],
  ])('%j', (entry, restorable) => {
    expect(isRestorable(entry)).toBe(restorable);
  });
});

describe('formatAuditTime', () => {
  it.each(['2026-03-01T09:30:00.000Z', '2024-02-29T18:30:00Z', '2025-12-31T23:59:59.999Z', '1970-01-01T00:00:00Z'])(
    'writes %s as toLocaleString does',
    (iso) => {
      expect(formatAuditTime(iso)).toBe(new Date(iso).toLocaleString('en-IN'));
    },
  );

  it.each(['', 'yesterday'])('shows %j, which is no time, as it is', (text) => {
    expect(formatAuditTime(text)).toBe(text);
  });
});

describe('auditLineOf', () => {
  const at = (iso: string) => new Date(iso).toLocaleString('en-IN');
  const restoredAt = '2026-03-02T10:00:00.000Z';
  const byAsha = `${at('2026-03-01T09:30:00.000Z')} · by Asha (owner)`;

  it.each([
    [bill('1'), true, byAsha, true],
    [bill('2', { action: 'update' }), false, byAsha, false],
    [bill('3', { restoredAt }), true, `${byAsha} · restored ${at(restoredAt)}`, false],
    [expense('4', { at: 'lost', by: { name: 7 } }), true, 'lost · by  ()', true],
  ])('%j', (entry, deleted, detail, restorable) => {
    expect(auditLineOf(entry)).toEqual({ deleted, description: describeAuditEntry(entry), detail, restorable });
  });
});
