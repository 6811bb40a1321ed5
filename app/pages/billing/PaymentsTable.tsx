import { formatRupees } from '../../shell/money';
import { DataTable, type Column } from '../../ui';
import { PAYMENT_METHOD_LABELS } from './paymentVocabulary';
import { PaymentStatusBadge } from './PaymentStatusBadge';
import type { Bill } from './types';

const COLUMNS: readonly Column<Bill>[] = [
  { id: 'bill', header: 'Bill', text: (bill) => bill.billNumber, width: '9.5rem' },
  { id: 'customer', header: 'Customer', text: (bill) => bill.customerName },
  { id: 'stylist', header: 'Stylist', text: (bill) => bill.staffName || '—' },
  { id: 'mode', header: 'Mode', text: (bill) => PAYMENT_METHOD_LABELS[bill.paymentMethod] ?? '', width: '8rem' },
  { id: 'amount', header: 'Amount', text: (bill) => formatRupees(bill.totalAmount), numeric: true, width: '8rem' },
  { id: 'status', header: 'Status', cell: (bill) => <PaymentStatusBadge status={bill.paymentStatus} />, width: '9.5rem' },
];

export function PaymentsTable({ bills }: { bills: readonly Bill[] }) {
  return (
    <div className="flex flex-col gap-3">
      {/* Wide enough for a customer's and a stylist's full name beside the fixed columns; a
          narrower window scrolls the table sideways rather than cutting names to a letter. */}
      <DataTable label="Bills" columns={COLUMNS} rows={bills} minWidth="52rem" />
    </div>
  );
}
