import { RotateCcw, Trash2 } from 'lucide-react';
import { Button, DataTable, IconButton, type Column } from '../ui';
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
    width: '9.5rem',
    cell: (entry) => <span className="block truncate tabular-nums text-text-secondary">{entry.mobile}</span>,
  },
  {
    id: 'type',
    header: 'Type',
    width: '14.5rem',
    cell: (entry) => <span className="block truncate text-text-secondary">{whatsAppTypeLabel(entry.type)}</span>,
  },
  { id: 'date', header: 'Date', width: '10rem', text: (entry) => logDateText(entry.date) },
  {
    id: 'status',
    header: 'Status',
    width: '7rem',
    cell: (entry) => <SendStatusPill status={entry.status} detail={entry.statusDetail} />,
  },
];

export interface WhatsAppLogTableProps {
  log: readonly WhatsAppLogEntry[];
  retryingId: string | null;
  onRetry: (entry: WhatsAppLogEntry) => void;
  onDelete: (entry: WhatsAppLogEntry) => void;
}

export function WhatsAppLogTable({ log, retryingId, onRetry, onDelete }: WhatsAppLogTableProps) {
  return (
    <DataTable
      label="WhatsApp messages"
      columns={COLUMNS}
      rows={log}
      minWidth="760px"
      actionsWidth="9rem"
      actions={(entry) => (
        <>
          {entry.status === 'failed' && (
            <Button
              size="sm"
              icon={RotateCcw}
              busy={retryingId === entry.id}
              busyLabel="Retrying…"
              onClick={() => onRetry(entry)}
            >
              Retry
            </Button>
          )}
          <IconButton
            size="sm"
            tone="danger"
            icon={Trash2}
            label={`Delete message to ${entry.customerName}`}
            onClick={() => onDelete(entry)}
          />
        </>
      )}
    />
  );
}
