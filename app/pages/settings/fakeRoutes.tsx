// Test doubles for the accounts and audit routes, laid over the table server of the data layer.
import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { UsersProvider } from '../../auth/UsersProvider';
import type { Row } from '../../data/dataApi';
import { deferred, tableServer, type Reply, type SentRequest } from '../../data/fakeApi';
import { SettingsProvider } from '../../data/providers/SettingsProvider';
import { AuthReadyGate } from '../../shell/AuthReadyGate';
import type { AuditEntry } from './auditEntry';

export type Server = ReturnType<typeof tableServer>;

export function signedInAs(server: Server, role: string) {
  const account = { id: `user-${role}`, userId: role, name: 'Asha', role, active: true, createdAt: '', passwordHash: '' };
  server.override((request) => {
    const path = new URL(request.path, 'http://app.test').pathname;
    if (path === '/api/auth/status') return { body: { needsSetup: false } };
    if (path === '/api/auth/me') return { body: { account } };
    if (path === '/api/users') return { body: { rows: [account] } };
    return undefined;
  });
}

/** The audit list and restore, answered from `entries` (newest first) like the core does for the owner. */
export function auditRoutes(server: Server, entries: AuditEntry[]) {
  const answer = (request: SentRequest): Reply | undefined => {
    const url = new URL(request.path, 'http://app.test');
    if (url.pathname === '/api/audit' && request.method === 'GET') {
      const table = url.searchParams.get('table');
      return { body: { entries: entries.filter((entry) => !table || entry.table === table) } };
    }
    if (url.pathname !== '/api/audit/restore') return undefined;
    const { id } = JSON.parse(request.body as string) as { id: string };
    const index = entries.findIndex((entry) => entry.id === id);
    const entry = entries[index];
    if (!entry) return { status: 404, body: { error: 'Not found.' } };
    const rows = server.tables.get(entry.table) ?? [];
    if (rows.some((row) => row.id === entry.recordId)) {
      return { status: 409, body: { error: 'A record with the same id exists again.' } };
    }
    const row = { id: entry.recordId, ...entry.before } as Row;
    server.tables.set(entry.table, [...rows, row]);
    entries[index] = { ...entry, restoredAt: '2026-03-02T10:00:00.000Z' };
    return { body: { row } };
  };
  let held: Promise<void> | null = null;
  server.override((request) => {
    if (held && request.path === '/api/audit/restore') {
      const gate = held;
      held = null;
      return gate.then(() => answer(request) as Reply);
    }
    return answer(request);
  });
  return {
    /** The next restore waits until the returned function is called. */
    holdNextRestore(): () => void {
      const gate = deferred<void>();
      held = gate.promise;
      return () => gate.resolve();
    },
  };
}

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

export function renderSignedIn(ui: ReactNode) {
  return render(
    <UsersProvider>
      <AuthReadyGate>
        <SettingsProvider>{ui}</SettingsProvider>
      </AuthReadyGate>
    </UsersProvider>,
  );
}
