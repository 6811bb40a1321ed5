import { RotateCcw, Trash2 } from 'lucide-react';
import { createContext, useCallback, useContext } from 'react';
import { Button, DataTable, IconButton, useLatest, type Column, type RowSource } from '../ui';
import { whatsAppTypeLabel, type WhatsAppLogEntry } from './log';
import { logDateText } from './logDates';
import { SendStatusPill } from './SendStatusPill';

const COLUMNS: readonly Column<WhatsAppLogEntry>[] = [
  {
    id: 'customer',
    header: 'Customer',
    cell: (entry) => (
      <span className="block truncate font-medium text-text-primary" title={entry.customerName}>
        {entry.customerName}
      </span>
    ),
  },
  {
    id: 'mobile',
    header: 'Mobile',
    width: '8rem',
    cell: (entry) => <span className="block truncate tabular-nums text-text-secondary">{entry.mobile}</span>,
  },
  {
    id: 'type',
    header: 'Type',
    width: '14rem',
    cell: (entry) => <span className="block truncate text-text-secondary">{whatsAppTypeLabel(entry.type)}</span>,
  },
  { id: 'date', header: 'Date', width: '10.5rem', text: (entry) => logDateText(entry.date) },
  {
    id: 'status',
    header: 'Status',
    width: '6rem',
    cell: (entry) => <SendStatusPill status={entry.status} detail={entry.statusDetail} />,
  },
];

export interface WhatsAppLogTableProps {
  /** Newest first, read a part at a time. */
  log: RowSource<WhatsAppLogEntry>;
  retryingId: string | null;
  onRetry: (entry: WhatsAppLogEntry) => void;
  onDelete: (entry: WhatsAppLogEntry) => void;
}

// Only the Retry buttons hear which entry is being retried, not every row of the log.
const RetryingContext = createContext<string | null>(null);

function RetryButton({ entry, onRetry }: { entry: WhatsAppLogEntry; onRetry: (entry: WhatsAppLogEntry) => void }) {
  const retryingId = useContext(RetryingContext);
  return (
    <Button size="sm" icon={RotateCcw} busy={retryingId === entry.id} busyLabel="Retrying…" onClick={() => onRetry(entry)}>
      Retry
    </Button>
  );
}

export function WhatsAppLogTable({ log, retryingId, onRetry, onDelete }: WhatsAppLogTableProps) {
  // The page's handlers are new at each of its renders; the actions stay the same, so that
  // only the rows that changed render again.
  const handlersRef = useLatest({ onRetry, onDelete });
  const actions = useCallback(
    (entry: WhatsAppLogEntry) => (
      <>
        {entry.status === 'failed' && <RetryButton entry={entry} onRetry={(failed) => handlersRef.current.onRetry(failed)} />}
        <IconButton
          size="sm"
          tone="danger"
          icon={Trash2}
          label={`Delete message to ${entry.customerName}`}
          onClick={() => handlersRef.current.onDelete(entry)}
        />
      </>
    ),
    [handlersRef],
  );
  return (
    <RetryingContext.Provider value={retryingId}>
      <DataTable
        label="WhatsApp messages"
        columns={COLUMNS}
        rows={log}
        // Fits the card at 1,280 px with the name at 11.5rem or more; a narrower card scrolls sideways.
        minWidth="58.5rem"
        tight
        actionsWidth="8.5rem"
        actionsHeader="Action"
        tintedHeader
        heads="words"
        rowLine="border"
        actions={actions}
      />
    </RetryingContext.Provider>
  );
}
