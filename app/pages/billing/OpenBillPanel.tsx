import { FileText as FileTextIcon, Plus, Trash2 } from 'lucide-react';
import type { ReactNode } from 'react';
import { formatRupees } from '../../shell/money';
import { Button, Card, IconButton, NumberField, Select, TextField, cx, figureOr } from '../../ui';
import type { BillTotals } from './billTotals';
import type { DatedOpenBill, OpenBillChange } from './openBill';
import { PaymentMethodPicker } from './PaymentMethodPicker';
import { methodCode, PAYMENT_METHOD_IDS } from './paymentVocabulary';
import type { StaffMember } from '../../data/rows';
import type { PaymentMethod } from './types';

export interface OpenBillPanelProps {
  bill: DatedOpenBill;
  change: (next: OpenBillChange) => void;
  preview: string;
  staff: readonly Pick<StaffMember, 'id' | 'name'>[];
  totals: BillTotals;
  taxPercent: number;
  note: string | null;
  collectable: boolean;
  processing: boolean;
  onPark: () => void;
}

const METHOD_OPTIONS = PAYMENT_METHOD_IDS.map((id) => ({ value: id, label: methodCode(id) }));

function Line({ label, children, strong }: { label: string; children: ReactNode; strong?: boolean }) {
  return (
    <div className={cx('flex items-center justify-between gap-3 text-sm', strong ? 'text-text-primary' : 'text-text-secondary')}>
      <span>{label}</span>
      <span className="tabular">{children}</span>
    </div>
  );
}

export function OpenBillPanel(props: OpenBillPanelProps) {
  const { bill, change, preview, staff, totals, taxPercent, note, collectable, processing, onPark } = props;
  const staffOptions = [
    { value: '', label: 'Unassigned' },
    ...staff.map((member) => ({ value: member.id, label: member.name })),
  ];
  return (
    <Card className="min-w-0">
      <h3 className="text-lg font-semibold text-text-primary">
        Bill <span className="tabular">{figureOr(preview !== '', preview)}</span>
      </h3>
      <div className="mt-3 flex items-center gap-2 text-sm text-text-secondary">
        <span aria-hidden="true">Chair ·</span>
        <Select
          label="Chair"
          labelHidden
          value={bill.stylistId}
          options={staffOptions}
          onChange={(value) => change({ type: 'field', field: 'stylistId', value })}
          className="flex-1"
        />
      </div>

      {/* Two columns whenever the card has room for two names (from a 640 px window, and
          beside the services at 1280 px); the date takes a row of its own there, since a date
          field cut to half the card would hide its year. */}
      <div className="mt-4 [container-type:inline-size]">
        <div className="grid gap-3 [@container(min-width:18rem)]:grid-cols-2">
          <TextField
            label="Customer name"
            value={bill.customerName}
            placeholder="e.g. Priya Sharma"
            onChange={(value) => change({ type: 'field', field: 'customerName', value })}
          />
          <TextField
            label="Mobile number"
            type="tel"
            value={bill.mobile}
            placeholder="e.g. 98765 43210"
            onChange={(value) => change({ type: 'field', field: 'mobile', value })}
          />
          <TextField
            label="Date"
            type="date"
            value={bill.date}
            onChange={(value) => change({ type: 'field', field: 'date', value })}
            className="[@container(min-width:18rem)]:col-span-2"
          />
        </div>
      </div>

      <h4 className="mt-5 text-sm font-semibold text-text-secondary">Line items</h4>
      {bill.items.length === 0 ? (
        <p className="mt-2 text-sm text-text-muted">Tap a service on the left to add it to this bill.</p>
      ) : (
        <ul className="mt-2 flex flex-col gap-2">
          {bill.items.map((item, index) => (
            <li key={index} className="flex items-center gap-2">
              <span className="min-w-0 flex-1 truncate text-sm text-text-primary" title={item.serviceName}>
                {item.serviceName}
              </span>
              <NumberField
                label={`Price of ${item.serviceName}`}
                labelHidden
                value={item.price}
                min={0}
                emptyAs={0}
                onChange={(price) => change({ type: 'itemPrice', index, price: price ?? 0 })}
                className="w-28"
              />
              <IconButton
                label={`Remove ${item.serviceName}`}
                icon={Trash2}
                tone="danger"
                size="sm"
                onClick={() => change({ type: 'removeItem', index })}
              />
            </li>
          ))}
        </ul>
      )}

      <div className="mt-5 flex flex-col gap-2 border-t border-border pt-4">
        <Line label="Subtotal">{formatRupees(totals.subtotal)}</Line>
        <div className="flex flex-wrap items-center justify-between gap-x-3 gap-y-1 text-sm text-text-secondary">
          <span>Discount</span>
          <div className="ml-auto flex min-w-0 items-center gap-3">
            <NumberField
              label="Discount"
              labelHidden
              value={bill.discount}
              onChange={(value) => change({ type: 'discount', value })}
              className="w-24 min-w-0"
            />
            <span className="tabular whitespace-nowrap text-right">−{formatRupees(totals.discount)}</span>
          </div>
        </div>
        <Line label={`GST ${taxPercent}%`}>+{formatRupees(totals.tax)}</Line>
        <div className="mt-2 flex items-center justify-between rounded-xl bg-text-primary px-4 py-3 text-brand-cream">
          <span className="text-sm font-medium">Payable</span>
          <span className="tabular text-2xl font-semibold">{formatRupees(totals.payable)}</span>
        </div>
      </div>

      <div className="mt-5 flex flex-col gap-3">
        <label className="flex items-center gap-2 text-sm text-text-primary">
          <input
            type="checkbox"
            checked={bill.splitOn}
            onChange={(event) => change({ type: 'split', on: event.target.checked })}
            className="h-4 w-4 accent-[#1F4D3D]"
          />
          Split payment across methods
        </label>
        {bill.splitOn ? (
          <>
            {bill.splitParts.map((part, index) => (
              // Where the bill is narrow (1024 px windows) the amount goes under its method rather
              // than squeezing the method to its arrow.
              <div key={index} className="flex flex-wrap items-center gap-2">
                <Select<PaymentMethod>
                  label={`Method of payment ${index + 1}`}
                  labelHidden
                  value={part.method}
                  options={METHOD_OPTIONS}
                  onChange={(method) => change({ type: 'part', index, part: { method } })}
                  className="min-w-[8rem] flex-1"
                />
                <NumberField
                  label={`Amount of payment ${index + 1}`}
                  labelHidden
                  value={part.amount}
                  min={0}
                  emptyAs={0}
                  onChange={(amount) => change({ type: 'part', index, part: { amount: amount ?? 0 } })}
                  className="w-32"
                />
                <IconButton
                  label={`Remove payment ${index + 1}`}
                  icon={Trash2}
                  tone="danger"
                  size="sm"
                  onClick={() => change({ type: 'removePart', index })}
                />
              </div>
            ))}
            <div className="flex flex-wrap items-center justify-between gap-2">
              <Button size="sm" icon={Plus} onClick={() => change({ type: 'addPart' })}>
                Add payment
              </Button>
              <span className={cx('tabular text-sm font-medium', totals.balanced ? 'text-good' : 'text-critical')}>
                {formatRupees(totals.allocated)} of {formatRupees(totals.payable)} allocated
              </span>
            </div>
          </>
        ) : (
          <PaymentMethodPicker
            label="Payment mode"
            methods={PAYMENT_METHOD_IDS}
            value={bill.paymentMode}
            onChange={(method) => change({ type: 'paymentMode', method })}
          />
        )}
      </div>

      {note && (
        <p role="status" className="mt-4 text-sm text-text-muted">
          {note}
        </p>
      )}

      <div className="mt-5 flex flex-wrap gap-2">
        <Button type="submit" variant="primary" icon={FileTextIcon} disabled={!collectable} busy={processing} busyLabel="Processing…" className="flex-1">
          Collect &amp; print
        </Button>
        <Button onClick={onPark}>Park</Button>
      </div>
    </Card>
  );
}
