// Activity log entries for the tests of the Settings page.
import type { AuditEntry } from './auditEntry';

export function bill(id: string, fields: Partial<AuditEntry> = {}): AuditEntry {
  return {
    id,
    table: 'bills',
    recordId: `bill-${id}`,
    action: 'delete',
    at: '2026-03-01T09:30:00.000Z',
    by: { userId: 'asha', name: 'Asha', role: 'owner' },
    before: { billNumber: `VL-${id}`, customerName: 'Meera', totalAmount: 1500 },
    ...fields,
  };
}

export function expense(id: string, fields: Partial<AuditEntry> = {}): AuditEntry {
  return {
    ...bill(id),
    table: 'expenses',
    recordId: `exp-${id}`,
    before: { category: 'Rent', details: 'March', amount: 20000 },
    ...fields,
  };
}
