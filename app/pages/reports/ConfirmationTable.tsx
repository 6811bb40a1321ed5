import { Trash2 } from 'lucide-react';
import type { Appointment, AppointmentStatus, PaymentStatus } from '../../data/rows';
import { toDateKey } from '../../shell/dates';
import { formatRupees } from '../../shell/money';
import { Avatar, CompactSelect, figureOr, IconButton } from '../../ui';
import { PAYMENT_STATUSES } from '../billing/paymentVocabulary';
import { PaymentStatusBadge } from '../billing/PaymentStatusBadge';
import { APPOINTMENT_STATUSES, paymentStatusOf } from '../bookings/appointment';
import { AppointmentStatusBadge } from '../bookings/AppointmentStatusBadge';
import { MoreOnScroll, useGrowingList } from '../billing/useGrowingList';
import { useConfirmationActions } from './confirmationActions';

const DATE_PILL = new Intl.DateTimeFormat('en-IN', { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' });

function todayPill(): string {
  const [year = 1970, month = 1, day = 1] = toDateKey(new Date()).split('-').map(Number);
  return DATE_PILL.format(new Date(Date.UTC(year, month - 1, day)));
}

const STATUS_CHOICES = APPOINTMENT_STATUSES.map((status) => ({ value: status, label: status }));
const PAYMENT_CHOICES = PAYMENT_STATUSES.map((status) => ({ value: status, label: status }));

type Actions = ReturnType<typeof useConfirmationActions>;

function StatusControl({ row, actions }: { row: Appointment; actions: Actions }) {
  return (
    <div className="flex flex-col items-start gap-1.5">
      <AppointmentStatusBadge status={row.status} />
      <CompactSelect<AppointmentStatus>
        label={`Status of ${row.clientName}'s appointment`}
        value={row.status}
        options={STATUS_CHOICES}
        onChange={(status) => void actions.changeStatus(row, status)}
      />
    </div>
  );
}

function PaymentControl({ row, actions }: { row: Appointment; actions: Actions }) {
  const status = paymentStatusOf(row);
  return (
    <div className="flex flex-col items-start gap-1.5">
      <PaymentStatusBadge status={status} />
      <CompactSelect<PaymentStatus>
        label={`Payment of ${row.clientName}'s appointment`}
        value={status}
        options={PAYMENT_CHOICES}
        onChange={(chosen) => actions.changePayment(row, chosen)}
      />
    </div>
  );
}

function DeleteButton({ row, actions }: { row: Appointment; actions: Actions }) {
  return (
    <IconButton
      label={`Delete ${row.clientName}'s appointment`}
      icon={Trash2}
      tone="danger"
      size="sm"
      onClick={() => void actions.remove(row)}
    />
  );
}

// About the width the table takes with a status badge as long as "Appointment Booked".
const SHOWN_WHEN_TABLE_FITS = 'hidden overflow-x-auto [@container(min-width:48rem)]:block';
const SHOWN_WHEN_TABLE_DOES_NOT_FIT = '[@container(min-width:48rem)]:hidden';

const HEADS = ['Time', 'Client', 'Service', 'Stylist', 'Price', 'Status', 'Payment'];

/** `pending`: the appointments have not been read yet, so their count is not shown. */
export function ConfirmationTable({ data, pending = false }: { data: readonly Appointment[]; pending?: boolean }) {
  const actions = useConfirmationActions();
  // Every booking is listed; a long history is drawn a screenful at a time.
  const list = useGrowingList(data);
  const more = list.more && (
    <MoreOnScroll onMore={list.showMore} label="Show more bookings" shown={list.shown} />
  );
  return (
    // The panel shares its row with the staff card, so whether the table fits depends on the
    // panel's own width, not the window's: narrower than the table, it lists cards.
    <section
      aria-label="Customer Confirmation"
      className="min-w-0 rounded-2xl border border-border bg-surface p-5 [container-type:inline-size]"
    >
      <div className="mb-4 flex flex-wrap items-start justify-between gap-2">
        <div>
          <h3 className="text-sm font-semibold text-text-secondary">Customer Confirmation</h3>
          <p className="mt-0.5 text-xs text-text-muted">{figureOr(!pending, String(data.length))} bookings scheduled</p>
        </div>
        <span className="rounded-full border border-border bg-surface-alt px-3 py-1 text-xs font-medium text-text-secondary">
          {todayPill()}
        </span>
      </div>

      <div className={SHOWN_WHEN_TABLE_FITS}>
        <table className="w-full border-collapse text-[13px]">
          <thead>
            <tr className="border-b border-border text-left text-[11px] uppercase tracking-wider text-text-muted">
              {HEADS.map((head) => (
                <th key={head} scope="col" className="px-1.5 py-2 font-medium">
                  {head}
                </th>
              ))}
              <th scope="col" className="sticky right-0 bg-surface px-1.5 py-2 text-right font-medium">
                Actions
              </th>
            </tr>
          </thead>
          <tbody>
            {list.visible.map((row) => (
              <tr key={row.id} className="border-b border-border/60 align-middle last:border-0">
                <td className="whitespace-nowrap px-1.5 py-2.5 text-text-secondary">{row.time}</td>
                <td className="px-1.5 py-2.5">
                  <span className="flex items-center gap-2">
                    <Avatar name={row.clientName} size="sm" />
                    <span className="font-medium text-text-primary">{row.clientName}</span>
                  </span>
                </td>
                <td className="px-1.5 py-2.5 text-text-secondary">{row.service}</td>
                <td className="px-1.5 py-2.5 text-text-secondary">{row.stylist}</td>
                <td className="tabular whitespace-nowrap px-1.5 py-2.5 text-text-primary">{formatRupees(row.price)}</td>
                <td className="px-1.5 py-2.5">
                  <StatusControl row={row} actions={actions} />
                </td>
                <td className="px-1.5 py-2.5">
                  <PaymentControl row={row} actions={actions} />
                </td>
                <td className="sticky right-0 bg-surface px-1.5 py-2.5 text-right">
                  <DeleteButton row={row} actions={actions} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        {more}
      </div>

      <div className={SHOWN_WHEN_TABLE_DOES_NOT_FIT}>
      <ul className="flex flex-col gap-3" aria-label="Bookings">
        {list.visible.map((row) => (
          <li key={row.id} className="rounded-xl border border-border bg-surface-alt/50 p-3">
            <div className="flex flex-wrap items-start justify-between gap-2">
              <span className="flex min-w-0 items-center gap-2">
                <Avatar name={row.clientName} size="sm" />
                <span className="min-w-0">
                  <span className="block truncate text-sm font-medium text-text-primary">{row.clientName}</span>
                  <span className="block whitespace-nowrap text-xs text-text-muted">{row.time}</span>
                </span>
              </span>
              <StatusControl row={row} actions={actions} />
            </div>
            <div className="mt-2 flex items-baseline justify-between gap-2 text-sm">
              <span className="min-w-0 text-text-secondary">
                {row.service} · {row.stylist}
              </span>
              <span className="tabular shrink-0 text-text-primary">{formatRupees(row.price)}</span>
            </div>
            <div className="mt-2 flex items-end justify-between gap-2">
              <PaymentControl row={row} actions={actions} />
              <DeleteButton row={row} actions={actions} />
            </div>
          </li>
        ))}
      </ul>
      {more}
      </div>
    </section>
  );
}
