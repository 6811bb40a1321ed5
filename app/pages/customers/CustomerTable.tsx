import { Pencil, Trash2 } from 'lucide-react';
import { useCallback, useMemo } from 'react';
import { formatRupees } from '../../shell/money';
import { DataTable, IconButton, initialsOf, type Column, type RowSource } from '../../ui';
import { dayMonthYear } from './customerDates';
import type { CustomerRow } from './customerList';

interface Props {
  rows: RowSource<CustomerRow>;
  onOpen: (row: CustomerRow) => void;
  onEdit: (row: CustomerRow) => void;
  onDelete: (row: CustomerRow) => unknown;
}

function columnsOpening(onOpen: (row: CustomerRow) => void): Column<CustomerRow>[] {
  return [
    {
      id: 'customer',
      header: 'Customer',
      cell: (row) => (
        <button
          type="button"
          onClick={() => onOpen(row)}
          className="flex min-w-0 max-w-full items-center gap-3 rounded-lg text-left focus:outline-none focus-visible:ring-2 focus-visible:ring-gold/60"
        >
          <span
            aria-hidden="true"
            className="inline-flex h-[30px] w-[30px] shrink-0 items-center justify-center rounded-full border border-border bg-surface-alt text-xs font-semibold text-gold-bright"
          >
            {initialsOf(row.name)}
          </span>
          <span className="min-w-0">
            <span className="block truncate font-medium text-text-primary" title={row.name}>
              {row.name}
            </span>
            <span className="block text-xs text-text-muted">{row.customerId}</span>
          </span>
        </button>
      ),
    },
    { id: 'mobile', header: 'Mobile', width: '9rem', text: (row) => row.mobile ?? '—' },
    { id: 'visits', header: 'Visits', numeric: true, width: '5rem', text: (row) => String(row.visits) },
    { id: 'last', header: 'Last visit', width: '8rem', text: (row) => dayMonthYear(row.lastVisit) },
    { id: 'lifetime', header: 'Lifetime', numeric: true, width: '8rem', text: (row) => formatRupees(row.totalSpend) },
  ];
}

export function CustomerTable({ rows, onOpen, onEdit, onDelete }: Props) {
  // Kept while the handlers are, so that a list of a thousand customers re-renders only
  // the rows that changed.
  const columns = useMemo(() => columnsOpening(onOpen), [onOpen]);
  const actions = useCallback(
    (row: CustomerRow) => (
      <>
        <IconButton label={`Edit ${row.name}`} icon={Pencil} size="sm" onClick={() => onEdit(row)} />
        <IconButton label={`Delete ${row.name}`} icon={Trash2} size="sm" tone="danger" onClick={() => void onDelete(row)} />
      </>
    ),
    [onEdit, onDelete],
  );
  return (
    <DataTable
      label="Customers"
      columns={columns}
      rows={rows}
      rowKey={(row) => row.customerId}
      // The name keeps at least 15rem; a narrower card scrolls sideways.
      minWidth="51rem"
      empty="No customers match this filter yet."
      actionsWidth="6rem"
      actions={actions}
    />
  );
}
