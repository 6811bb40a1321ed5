import { useCallback, useEffect, useRef, useState } from 'react';
import { apiRequest, type ApiResult } from '../../data/api';
import { raiseDataChanged } from '../../data/events';
import { describeAuditEntry, isRestorable, type AuditEntry } from './auditEntry';
import { AuditEntryRow } from './AuditEntryRow';
import { ListInView, Select } from '../../ui';

type Filter = '' | 'bills' | 'expenses';

const FILTERS: readonly { value: Filter; label: string }[] = [
  { value: '', label: 'Bills and expenses' },
  { value: 'bills', label: 'Bills only' },
  { value: 'expenses', label: 'Expenses only' },
];

const LOAD_FAILED = 'Could not load the activity log.';
const RESTORE_FAILED = 'Could not restore.';

function sentenceOf(result: ApiResult<unknown> | null, fallback: string): string {
  const error = result && !result.ok ? result.data.error : undefined;
  return typeof error === 'string' && error !== '' ? error : fallback;
}

// The request layer rejects only when no answer could be read; that is a failure like any other.
async function send<T>(path: string, options?: Parameters<typeof apiRequest>[1]): Promise<ApiResult<T> | null> {
  try {
    return await apiRequest<T>(path, options);
  } catch {
    return null;
  }
}

/** The owner's log of edited and deleted bills and expenses, with restore of deleted ones. */
export function ActivityLogPanel() {
  const [entries, setEntries] = useState<AuditEntry[] | null>(null);
  const [filter, setFilter] = useState<Filter>('');
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [restoringId, setRestoringId] = useState<string | null>(null);
  const filterRef = useRef<Filter>('');
  const readTurn = useRef(0);
  const restoreRunning = useRef(false);
  const mounted = useRef(false);

  // Only the latest reading may show: an older one (another filter) is dropped when it answers.
  const read = useCallback(async (table: Filter, keepError: boolean) => {
    const turn = ++readTurn.current;
    const result = await send<{ entries?: unknown }>(table === '' ? '/api/audit' : `/api/audit?table=${table}`);
    if (turn !== readTurn.current || !mounted.current) return;
    if (result?.ok && Array.isArray(result.data.entries)) {
      setEntries(result.data.entries as AuditEntry[]);
      if (!keepError) setError('');
    } else {
      setError(sentenceOf(result, LOAD_FAILED));
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    void read(filterRef.current, false);
    return () => {
      mounted.current = false;
    };
  }, [read]);

  const chooseFilter = (next: Filter) => {
    filterRef.current = next;
    setFilter(next);
    void read(next, false);
  };

  // Made once, so that a row whose entry and button are unchanged is not drawn again.
  const restore = useCallback(
    async (entry: AuditEntry) => {
      if (restoreRunning.current) return;
      restoreRunning.current = true;
      setRestoringId(entry.id);
      setNotice('');
      setError('');
      const result = await send<{ row?: unknown }>('/api/audit/restore', {
        method: 'POST',
        body: JSON.stringify({ id: entry.id }),
      });
      restoreRunning.current = false;
      // The pages of that table re-read even when this tab was left meanwhile.
      if (result?.ok) raiseDataChanged(entry.table);
      if (!mounted.current) return;
      setRestoringId(null);
      if (result?.ok) setNotice(`${describeAuditEntry(entry)} restored.`);
      else setError(sentenceOf(result, RESTORE_FAILED));
      await read(filterRef.current, true);
    },
    [read],
  );
  const onRestore = useCallback((entry: AuditEntry) => void restore(entry), [restore]);

  return (
    <section className="flex flex-col gap-4 rounded-2xl border border-border bg-surface p-5 sm:p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="min-w-0 basis-[280px] grow">
          <h2 className="text-base font-semibold text-text-primary">Activity log</h2>
          <p className="text-sm text-text-muted">
            Every edit or delete of a bill or expense on this device: who did it, when, and the version before the
            change.
          </p>
        </div>
        <Select label="Show" labelHidden value={filter} options={FILTERS} onChange={chooseFilter} className="w-56" />
      </div>
      {notice !== '' && (
        <p role="status" className="text-sm font-medium text-brand">
          {notice}
        </p>
      )}
      {error !== '' && (
        <p role="alert" className="text-sm font-medium text-critical">
          {error}
        </p>
      )}
      {entries === null && error === '' && (
        <p role="status" className="text-sm text-text-muted">
          Loading…
        </p>
      )}
      {entries !== null && entries.length === 0 && <p className="text-sm text-text-muted">No edits or deletes yet.</p>}
      {entries !== null && entries.length > 0 && (
        <ListInView
          rows={entries}
          rowKey={(entry) => entry.id}
          // An entry whose texts fit one line each, as most do in a wide window: rows that measure
          // as estimated leave the list placed once, not again after each measurement.
          estimate={61}
          className="divide-y divide-border"
          renderRow={(entry) => (
            <AuditEntryRow
              entry={entry}
              restoring={restoringId === entry.id}
              busy={restoringId !== null && isRestorable(entry)}
              onRestore={onRestore}
            />
          )}
        />
      )}
    </section>
  );
}
