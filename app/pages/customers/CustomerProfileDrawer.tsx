import { CalendarDays, CalendarPlus, FileText, MessageCircle, Scissors } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useAdminNavigation } from '../../data/providers/AdminNavigationProvider';
import { useWhatsAppSending } from '../../data/providers/WhatsAppLogProvider';
import { useFigures } from '../../data/useFigures';
import { formatRupees } from '../../shell/money';
import { Avatar, Button, Drawer, figureOr, FITS_TEXT, FittedText } from '../../ui';
import { PaymentStatusBadge } from '../billing/PaymentStatusBadge';
import { AppointmentStatusBadge } from '../bookings/AppointmentStatusBadge';
import { FIGURES_POLL_MS } from '../reports/figuresAnswers';
import { dayMonthYear, shortMonthYear } from './customerDates';
import { customerHistoryPath, decodeCustomerHistoryAnswer, historyRows } from './customersAnswers';
import { customerProfile, thankYouMessage, type VisitEntry } from './profile';

const HISTORY_TABLES = ['appointments', 'bills'];

interface Props {
  name: string;
  mobile: string;
  onClose: () => void;
}

export function CustomerProfileDrawer({ name, mobile, onClose }: Props) {
  const { navigate } = useAdminNavigation();
  const { sendAndLog } = useWhatsAppSending();
  // The core finds the customer's appointments and bills by the mobile number.
  const { answer } = useFigures(customerHistoryPath(mobile), decodeCustomerHistoryAnswer, { tables: HISTORY_TABLES, pollMs: FIGURES_POLL_MS });
  const history = answer?.mobile === mobile ? answer : null;
  const profile = useMemo(() => {
    const { appointments, bills } = historyRows(history);
    return customerProfile(mobile, appointments, bills);
  }, [mobile, history]);
  const read = history !== null;
  const [sending, setSending] = useState(false);
  const [status, setStatus] = useState<string | null>(null);

  const sendThankYou = async () => {
    if (mobile === '') {
      setStatus('No mobile number on file for this customer.');
      return;
    }
    setSending(true);
    const sent = await sendAndLog({ to: mobile, customerName: name, type: 'promotional', message: thankYouMessage(name) });
    setStatus(sent ? 'Sent on WhatsApp.' : 'Could not send — check WhatsApp settings.');
    setSending(false);
  };

  return (
    <Drawer open onClose={onClose} title={name} backdropLabel="Close profile" backdropClassName="bg-black/60">
      <div className="flex flex-col gap-5">
        <div className="flex items-center gap-3">
          <Avatar name={name} />
          <p className="min-w-0 text-sm text-text-muted">
            {mobile === '' ? 'No mobile on file' : mobile}
            {profile.customerSince !== undefined && ` · Customer since ${shortMonthYear(profile.customerSince)}`}
          </p>
        </div>
        <dl className="grid grid-cols-3 gap-2">
          <Figure caption="Visits" figure={figureOr(read, String(profile.visits))} />
          <Figure caption="Spend" figure={figureOr(read, formatRupees(profile.spend))} />
          <Figure caption="Bills" figure={figureOr(read, String(profile.bills))} />
        </dl>
        <div className="flex flex-wrap gap-2">
          <Button variant="primary" size="sm" icon={CalendarPlus} onClick={() => navigate('appointments')} className="rounded-full">
            Book
          </Button>
          <Button variant="secondary" size="sm" icon={MessageCircle} busy={sending} busyLabel="Sending…" onClick={() => void sendThankYou()}>
            WhatsApp
          </Button>
          <Button variant="secondary" size="sm" icon={FileText} onClick={() => navigate('billing')}>
            Create bill
          </Button>
        </div>
        {status && (
          <p role="status" className="text-sm text-text-muted">
            {status}
          </p>
        )}
        <section aria-labelledby="recent-visits" className="flex flex-col gap-2">
          <h3 id="recent-visits" className="flex items-center gap-2 text-sm font-semibold text-text-primary">
            <CalendarDays size={16} aria-hidden="true" /> Recent visits
          </h3>
          {!read ? null : profile.timeline.length === 0 ? (
            <p className="text-sm text-text-muted">No visits recorded yet.</p>
          ) : (
            <ul className="flex flex-col gap-2">
              {profile.timeline.map((entry) => (
                <VisitCard key={entry.key} entry={entry} />
              ))}
            </ul>
          )}
        </section>
      </div>
    </Drawer>
  );
}

function Figure({ caption, figure }: { caption: string; figure: string }) {
  return (
    // A figure of many digits steps its size down to stay whole in its third of the drawer.
    <div className={`min-w-0 rounded-xl border border-border bg-surface-alt px-3 py-2 ${FITS_TEXT}`}>
      <dt className="text-xs text-text-muted">{caption}</dt>
      <dd className="tabular whitespace-nowrap text-lg font-semibold text-text-primary">
        <FittedText text={figure} />
      </dd>
    </div>
  );
}

function VisitCard({ entry }: { entry: VisitEntry }) {
  const Icon = entry.kind === 'appointment' ? CalendarDays : Scissors;
  return (
    <li className="rounded-xl border border-border bg-surface-alt px-3 py-2.5">
      <div className="flex items-start justify-between gap-3">
        <span className="flex min-w-0 items-center gap-2 text-sm font-medium text-text-primary">
          <Icon size={15} aria-hidden="true" className="shrink-0 text-gold-bright" />
          <span className="truncate" title={entry.title}>
            {entry.title}
          </span>
        </span>
        <span className="tabular shrink-0 text-sm font-semibold text-text-primary">{formatRupees(entry.amount)}</span>
      </div>
      <p className="mt-0.5 text-xs text-text-muted">
        {entry.meta} · {entry.date === '' ? '—' : dayMonthYear(entry.date)}
      </p>
      {(entry.status !== undefined || entry.paymentStatus !== undefined) && (
        <div className="mt-1.5 flex flex-wrap gap-1.5">
          {entry.status !== undefined && <AppointmentStatusBadge status={entry.status} />}
          {entry.paymentStatus !== undefined && <PaymentStatusBadge status={entry.paymentStatus} />}
        </div>
      )}
    </li>
  );
}
