import { formatRupees } from '../../shell/money';
import { DataTable, type Column, type RowSource } from '../../ui';
import { PAYMENT_METHOD_LABELS } from './paymentVocabulary';
import { PaymentStatusBadge } from './PaymentStatusBadge';
import type { Bill } from './types';

// The fixed columns hold their longest content whole (a bill number, "Bank transfer", "Partially
// Paid", an amount of ten characters); the two names share the rest, at least 12rem each.
const COLUMNS: readonly Column<Bill>[] = [
  { id: 'bill', header: 'Bill', text: (bill) => bill.billNumber, width: '10rem' },
  { id: 'customer', header: 'Customer', text: (bill) => bill.customerName },
  { id: 'stylist', header: 'Stylist', text: (bill) => bill.staffName || '—' },
  { id: 'mode', header: 'Mode', text: (bill) => PAYMENT_METHOD_LABELS[bill.paymentMethod] ?? '', width: '8rem' },
  { id: 'amount', header: 'Amount', text: (bill) => formatRupees(bill.totalAmount), numeric: true, width: '8rem' },
  { id: 'status', header: 'Status', cell: (bill) => <PaymentStatusBadge status={bill.paymentStatus} />, width: '8.5rem' },
];

export function PaymentsTable({ bills }: { bills: RowSource<Bill> }) {
  return (
    <div className="flex flex-col gap-3">
      {/* A narrower card scrolls the table sideways; a name longer still keeps its whole text as
          its tooltip. */}
      <DataTable label="Bills" columns={COLUMNS} rows={bills} minWidth="58.5rem" heads="small-labels" />
    </div>
  );
}
