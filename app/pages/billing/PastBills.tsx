import { MessageCircle, Printer, Trash2 } from 'lucide-react';
import { memo } from 'react';
import { formatRupees } from '../../shell/money';
import { Button, Card, cx, FOCUS_RING, IconButton, ListInView, type RowSource } from '../../ui';
import { shortDay } from './billDates';
import { methodCode } from './paymentVocabulary';
import { PaymentStatusBadge } from './PaymentStatusBadge';
import type { Bill } from './types';

export interface PastBillsProps {
  /** Later days first, read a part at a time. */
  bills: RowSource<Bill>;
  /** Whether the list has been answered: until then it is neither empty nor full. */
  read: boolean;
  sendingId: string | null;
  notes: Readonly<Record<string, string>>;
  onToggle: (bill: Bill) => void;
  onDelete: (bill: Bill) => void;
  onSend: (bill: Bill) => void;
  onDownload: (bill: Bill) => void;
}

const BillCard = memo(function BillCard({ bill, sending, note, onToggle, onDelete, onSend, onDownload }: {
  bill: Bill;
  sending: boolean;
  note: string | undefined;
} & Pick<PastBillsProps, 'onToggle' | 'onDelete' | 'onSend' | 'onDownload'>) {
  const details = [bill.mobile, shortDay(bill.date), bill.staffName, methodCode(bill.paymentMethod)].filter(
    (part): part is string => typeof part === 'string' && part !== '',
  );
  return (
    <div className="rounded-xl border border-border bg-surface-alt p-4">
      <div className="flex flex-wrap items-start justify-between gap-3">
        {/* A basis of its own: on a phone the amount, badge and delete wrap below rather
            than squeeze the number and name. */}
        <div className="min-w-0 flex-[1_1_14rem]">
          <p className="text-sm font-semibold text-text-primary [overflow-wrap:anywhere]">
            <span className="tabular whitespace-nowrap">{bill.billNumber}</span> · {bill.customerName}
          </p>
          <p className="mt-0.5 text-xs text-text-muted [overflow-wrap:anywhere]">{details.join(' · ')}</p>
        </div>
        <div className="flex items-center gap-2">
          <span className="tabular text-sm font-semibold text-text-primary">{formatRupees(bill.totalAmount)}</span>
          <button
            type="button"
            // Named by what a press does: one click reopens a paid bill.
            aria-label={`Mark ${bill.billNumber} as ${bill.paymentStatus === 'paid' ? 'pending' : 'paid'}`}
            title="Toggle payment status"
            onClick={() => onToggle(bill)}
            className={cx('rounded-full', FOCUS_RING)}
          >
            <PaymentStatusBadge status={bill.paymentStatus} />
          </button>
          <IconButton label={`Delete bill ${bill.billNumber}`} icon={Trash2} tone="danger" size="sm" onClick={() => onDelete(bill)} />
        </div>
      </div>
      <p className="mt-2 text-sm text-text-secondary">{bill.items.map((item) => item.serviceName).join(', ')}</p>
      <div className="mt-3 flex flex-wrap items-center gap-2">
        {/* Named with their bill: every card of the list has the same two buttons. */}
        <Button
          size="sm"
          icon={MessageCircle}
          busy={sending}
          busyLabel="Sending…"
          aria-label={sending ? undefined : `${bill.whatsappSent ? 'Resend' : 'Send'} Bill on WhatsApp for ${bill.billNumber}`}
          onClick={() => onSend(bill)}
        >
          {bill.whatsappSent ? 'Resend Bill on WhatsApp' : 'Send Bill on WhatsApp'}
        </Button>
        <Button size="sm" variant="ghost" icon={Printer} aria-label={`Download PDF of ${bill.billNumber}`} onClick={() => onDownload(bill)}>
          Download PDF
        </Button>
        {bill.whatsappSent && <span className="text-xs font-medium text-good">✓ WhatsApp sent</span>}
      </div>
      {note && <p className="mt-2 text-xs text-text-muted">{note}</p>}
    </div>
  );
});

export const PastBills = memo(function PastBills({ bills, read, sendingId, notes, onToggle, onDelete, onSend, onDownload }: PastBillsProps) {
  return (
    <Card title="Past bills">
      {read && bills.count === 0 ? (
        <p className="text-sm text-text-muted">No bills created yet.</p>
      ) : (
        <ListInView
          rows={bills}
          rowKey={(bill) => bill.id}
          estimate={170}
          rowClassName="pb-3 last:pb-0"
          renderRow={(bill) => (
            <BillCard
              bill={bill}
              sending={sendingId === bill.id}
              note={notes[bill.id]}
              onToggle={onToggle}
              onDelete={onDelete}
              onSend={onSend}
              onDownload={onDownload}
            />
          )}
        />
      )}
    </Card>
  );
});
