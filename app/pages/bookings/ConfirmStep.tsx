import { Calendar, CreditCard, Scissors, User } from 'lucide-react';
import { formatRupees } from '../../shell/money';
import { weekdayDayMonth } from './bookingDates';
import { BookingSummaryCard } from './BookingSummaryCard';
import type { BookingWizardModel } from './useBookingWizard';

/** What is typed is shown as typed; only the stored fields are trimmed. A refused booking says why here. */
export function ConfirmStep({ wizard }: { wizard: BookingWizardModel }) {
  const { state, selection, stylist } = wizard;
  return (
    <div className="flex flex-col gap-4">
      <h3 tabIndex={-1} className="text-base font-semibold text-text-primary focus:outline-none">Review &amp; confirm</h3>
      <div className="grid gap-3 sm:grid-cols-2">
        <BookingSummaryCard icon={User} label="Customer" value={state.customerName} detail={`${state.phone} · ${state.village}`} />
        <BookingSummaryCard
          icon={Scissors}
          label="Service"
          value={selection.text}
          detail={`${selection.durationMinutes} min · ${formatRupees(selection.total)}`}
        />
        <BookingSummaryCard
          icon={Calendar}
          label="Date & time"
          value={state.day === null ? '' : weekdayDayMonth(state.day)}
          detail={state.slot ?? ''}
        />
        <BookingSummaryCard icon={User} label="Stylist" value={stylist?.name ?? ''} detail={stylist?.role ?? ''} />
        <BookingSummaryCard
          icon={CreditCard}
          label="Payment method"
          value={state.paymentMethod.toUpperCase()}
          detail={state.paymentStatus === 'paid' ? 'Paid' : 'Pending'}
        />
      </div>
      {state.confirmError !== null && (
        <p role="alert" className="text-sm font-medium text-critical">
          {state.confirmError}
        </p>
      )}
    </div>
  );
}
