import { formatRupees } from '../../shell/money';
import { DataTable, type Column } from '../../ui';
import { PAYMENT_METHOD_LABELS } from './paymentVocabulary';
import { PaymentStatusBadge } from './PaymentStatusBadge';
import type { Bill } from './types';

// The fixed columns are as narrow as their usual content, so the names keep the rest.
const COLUMNS: readonly Column<Bill>[] = [
  { id: 'bill', header: 'Bill', text: (bill) => bill.billNumber, width: '8.75rem' },
  { id: 'customer', header: 'Customer', text: (bill) => bill.customerName },
  { id: 'stylist', header: 'Stylist', text: (bill) => bill.staffName || '—' },
  { id: 'mode', header: 'Mode', text: (bill) => PAYMENT_METHOD_LABELS[bill.paymentMethod] ?? '', width: '5.75rem' },
  { id: 'amount', header: 'Amount', text: (bill) => formatRupees(bill.totalAmount), numeric: true, width: '7rem' },
  { id: 'status', header: 'Status', cell: (bill) => <PaymentStatusBadge status={bill.paymentStatus} />, width: '7.25rem' },
];

export function PaymentsTable({ bills }: { bills: readonly Bill[] }) {
  return (
    <div className="flex flex-col gap-3">
      {/* A narrower window scrolls the table sideways; a name cut short keeps its whole text as
          its tooltip. */}
      <DataTable label="Bills" columns={COLUMNS} rows={bills} minWidth="580px" />
    </div>
  );
}
