import { Trash2 } from 'lucide-react';
import { useEffect } from 'react';
import type { Appointment, AppointmentStatus, PaymentStatus } from '../../data/rows';
import { toDateKey } from '../../shell/dates';
import { formatRupees } from '../../shell/money';
import { Avatar, CompactSelect, figureOr, IconButton, useRowsInView, useWideWindow, useWidthAtLeast } from '../../ui';
import { PAYMENT_STATUSES } from '../billing/paymentVocabulary';
import { PaymentStatusBadge } from '../billing/PaymentStatusBadge';
import { APPOINTMENT_STATUSES, paymentStatusOf } from '../bookings/appointment';
import { AppointmentStatusBadge } from '../bookings/AppointmentStatusBadge';
import { useConfirmationActions } from './confirmationActions';
import type { ConfirmationEntry } from './confirmationDays';
import type { BookingsWindow } from './useBookingsWindow';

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
        settled
        onChange={(status) => actions.changeStatus(row, status)}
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
        settled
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

const HEADS = ['Time', 'Client', 'Service', 'Stylist', 'Price', 'Status', 'Payment'];
// Fixed, so that the columns keep their widths while rows scroll in and out of the page.
const WIDTHS = ['8%', '17%', '14%', '9%', '8%', '21%', '14%', '9%'];
// The panel's width (with its padding) at which every column keeps its content whole ("Appointment Booked",
// "Partially Paid", a price of ten characters); a narrower panel shows the cards instead, so
// that no column lies out of reach behind a sideways scroll at the foot of a long list.
const TABLE_MIN_WIDTH = 760;

// A table row with its two selects, and a card below 640 px; each drawn row's own height
// replaces these.
const ROW_ESTIMATE = 64;
const CARD_ESTIMATE = 150;

type View = ReturnType<typeof useRowsInView>;

function Room({ height, table }: { height: number; table: boolean }) {
  if (height <= 0) return null;
  return table ? (
    <tr aria-hidden="true" style={{ height }}>
      <td colSpan={HEADS.length + 1} className="p-0" />
    </tr>
  ) : (
    <li aria-hidden="true" style={{ height }} />
  );
}

interface LinesProps {
  count: number;
  lineAt: (index: number) => ConfirmationEntry | undefined;
  actions: Actions;
  view: View;
}

function BookingsTable({ count, lineAt, actions, view }: LinesProps) {
  const { place, items, before, after, measure } = view;
  return (
    <div>
      <table aria-rowcount={count + 1} className="w-full table-fixed border-collapse text-[13px]">
        <colgroup>
          {WIDTHS.map((width, index) => (
            <col key={index} style={{ width }} />
          ))}
        </colgroup>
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
        <tbody ref={place}>
          <Room height={before} table />
          {items.map((item) => {
            const entry = lineAt(item.index);
            if (entry === undefined) {
              return (
                <tr key={`line-${item.index}`} ref={measure} data-index={item.index} aria-rowindex={item.index + 2} aria-busy="true" style={{ height: ROW_ESTIMATE }}>
                  <td colSpan={HEADS.length + 1} className="px-1.5 text-text-muted">
                    Loading…
                  </td>
                </tr>
              );
            }
            if (entry.kind === 'day') {
              return (
                <tr key={`day-${item.index}`} ref={measure} data-index={item.index} aria-rowindex={item.index + 2}>
                  <th
                    scope="colgroup"
                    colSpan={HEADS.length + 1}
                    className="border-b border-border bg-surface-alt/60 px-1.5 pb-1.5 pt-4 text-left text-xs font-semibold text-text-secondary"
                  >
                    {entry.head}
                  </th>
                </tr>
              );
            }
            const { row } = entry;
            return (
              <tr
                key={row.id}
                ref={measure}
                data-index={item.index}
                aria-rowindex={item.index + 2}
                className="border-b border-border/60 align-middle last:border-0"
              >
                <td className="whitespace-nowrap px-1.5 py-2.5 text-text-secondary">{row.time}</td>
                <td className="break-words px-1.5 py-2.5">
                  <span className="flex items-center gap-2">
                    <Avatar name={row.clientName} size="sm" />
                    <span className="min-w-0 font-medium text-text-primary">{row.clientName}</span>
                  </span>
                </td>
                <td className="break-words px-1.5 py-2.5 text-text-secondary">{row.service}</td>
                <td className="break-words px-1.5 py-2.5 text-text-secondary">{row.stylist}</td>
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
            );
          })}
          <Room height={after} table />
        </tbody>
      </table>
    </div>
  );
}

function BookingCards({ count, lineAt, actions, view }: LinesProps) {
  const { place, items, before, after, measure } = view;
  return (
    <ul ref={place} aria-label="Bookings">
      <Room height={before} table={false} />
      {items.map((item) => {
        const entry = lineAt(item.index);
        if (entry === undefined) {
          return (
            <li key={`line-${item.index}`} ref={measure} data-index={item.index} aria-setsize={count} aria-posinset={item.index + 1} aria-busy="true" style={{ height: CARD_ESTIMATE }} className="text-sm text-text-muted">
              Loading…
            </li>
          );
        }
        if (entry.kind === 'day') {
          return (
            <li key={`day-${item.index}`} ref={measure} data-index={item.index} aria-setsize={count} aria-posinset={item.index + 1}>
              <h4 className="pb-2 pt-2 text-xs font-semibold text-text-secondary">{entry.head}</h4>
            </li>
          );
        }
        const { row } = entry;
        return (
          <li
            key={row.id}
            ref={measure}
            data-index={item.index}
            aria-setsize={count}
            aria-posinset={item.index + 1}
            className="mb-3 rounded-xl border border-border bg-surface-alt/50 p-3"
          >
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
        );
      })}
      <Room height={after} table={false} />
    </ul>
  );
}

function Bookings({ list, table }: { list: BookingsWindow; table: boolean }) {
  const actions = useConfirmationActions(list);
  const view = useRowsInView(list.entries, table ? ROW_ESTIMATE : CARD_ESTIMATE);
  // The lines coming into view are read from the core, a block at a time.
  const first = view.items[0]?.index;
  const last = view.items[view.items.length - 1]?.index;
  const { want } = list;
  useEffect(() => {
    if (first !== undefined && last !== undefined) want(first, last);
  }, [first, last, want]);
  const lines = { count: list.entries, lineAt: list.entryAt, actions, view };
  return table ? <BookingsTable {...lines} /> : <BookingCards {...lines} />;
}

/** Every appointment, in the core's order with its days' heads, read a window at a time. */
export function ConfirmationTable({ list }: { list: BookingsWindow }) {
  // Every booking is listed, only those in and near the window in the page: a table from
  // 640 px where the panel holds its columns, cards otherwise.
  const wideWindow = useWideWindow();
  const [placePanel, panelHoldsTable] = useWidthAtLeast(TABLE_MIN_WIDTH);
  const wide = wideWindow && panelHoldsTable;
  // The order by day is the Dashboard's: each day is headed, since no row shows its date.
  return (
    <section ref={placePanel} aria-label="Customer Confirmation" className="min-w-0 rounded-2xl border border-border bg-surface p-5">
      <div className="mb-4 flex flex-wrap items-start justify-between gap-2">
        <div>
          <h3 className="text-sm font-semibold text-text-secondary">Customer Confirmation</h3>
          <p className="mt-0.5 text-xs text-text-muted">{figureOr(list.bookings !== null, String(list.bookings ?? 0))} bookings scheduled</p>
        </div>
        <span className="rounded-full border border-border bg-surface-alt px-3 py-1 text-xs font-medium text-text-secondary">
          {todayPill()}
        </span>
      </div>
      {/* Keyed, so that the two kinds of rows never share one list's measured heights. */}
      <Bookings key={wide ? 'table' : 'cards'} list={list} table={wide} />
    </section>
  );
}
