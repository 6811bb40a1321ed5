import { memo } from 'react';
import { auditLineOf, type AuditEntry } from './auditEntry';
import { Button } from '../../ui';

interface AuditEntryRowProps {
  entry: AuditEntry;
  restoring: boolean;
  busy: boolean;
  onRestore: (entry: AuditEntry) => void;
}

/** One entry of the activity log; drawn again only when its entry or its button changes. */
export const AuditEntryRow = memo(function AuditEntryRow({ entry, restoring, busy, onRestore }: AuditEntryRowProps) {
  const line = auditLineOf(entry);
  return (
    <div className="flex items-start justify-between gap-4 py-3">
      <div className="min-w-0">
        <p className="text-sm text-text-primary">
          <span className={line.deleted ? 'font-semibold text-critical' : 'font-semibold'}>
            {line.deleted ? 'Deleted' : 'Edited'}
          </span>
          {` ${line.description}`}
        </p>
        <p className="text-xs text-text-muted">{line.detail}</p>
      </div>
      {line.restorable && (
        <Button size="sm" variant="secondary" disabled={busy} onClick={() => onRestore(entry)}>
          {restoring ? 'Restoring…' : 'Restore'}
        </Button>
      )}
    </div>
  );
});
