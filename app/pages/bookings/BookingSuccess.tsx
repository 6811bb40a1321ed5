import { useEffect, useRef } from 'react';
import { Calendar, Check, CreditCard, Scissors } from 'lucide-react';
import { formatRupees } from '../../shell/money';
import { dayShortMonth, weekdayDayMonth } from './bookingDates';
import { BookingSummaryCard } from './BookingSummaryCard';
import type { BookingWizardModel } from './useBookingWizard';

export function BookingSuccess({ wizard }: { wizard: BookingWizardModel }) {
  const { state, selection, stylist } = wizard;
  const day = state.day ?? '';
  const paid = state.paymentStatus === 'paid' ? 'Paid' : 'Pending';
  // The confirmed booking takes the place of the button that was pressed: focus goes to its heading.
  const heading = useRef<HTMLHeadingElement>(null);
  useEffect(() => heading.current?.focus(), []);
  return (
    <section
      aria-live="polite"
      className="mx-auto flex min-h-[60vh] w-full max-w-2xl flex-col items-center justify-center gap-5 rounded-2xl border border-border bg-surface p-6 text-center"
    >
      <span className="flex h-14 w-14 items-center justify-center rounded-2xl bg-brand-pale text-brand">
        <Check aria-hidden="true" size={28} />
      </span>
      <h2 ref={heading} tabIndex={-1} className="text-xl font-semibold text-text-primary focus:outline-none">
        Appointment confirmed
      </h2>
      <p className="max-w-lg text-sm text-text-secondary">
        {`${state.customerName}’s ${selection.text} with ${stylist?.name ?? ''} is booked for ${day && weekdayDayMonth(day)} at ${state.slot ?? ''}.`}
      </p>
      <div className="grid w-full grid-cols-2 gap-3 text-left">
        <BookingSummaryCard icon={Scissors} label="Service & price" value={selection.text} detail={formatRupees(selection.total)} />
        <BookingSummaryCard icon={Calendar} label="Date & time" value={day && dayShortMonth(day)} detail={state.slot ?? ''} />
        <BookingSummaryCard icon={CreditCard} label="Payment method" value={state.paymentMethod.toUpperCase()} />
        <BookingSummaryCard icon={Check} label="Payment status" value={paid} />
      </div>
      <button
        type="button"
        onClick={wizard.reset}
        className="rounded-xl bg-brand px-5 py-2.5 text-sm font-semibold text-brand-cream hover:opacity-90"
      >
        Book another appointment
      </button>
    </section>
  );
}
