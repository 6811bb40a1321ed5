// @vitest-environment node
import { describeAuditEntry, isRestorable } from './auditEntry';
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
