import { useEffect, useRef } from 'react';
import { startOnlinePayment } from '../billing/onlinePayment';
import { Button } from '../../ui';
import { BookingSuccess } from './BookingSuccess';
import { LAST_STEP } from './bookingRules';
import { ConfirmStep } from './ConfirmStep';
import { DateTimeStep } from './DateTimeStep';
import { PaymentStep } from './PaymentStep';
import { ServiceStep } from './ServiceStep';
import { focusStepStart } from './stepFocus';
import { StepIndicator } from './StepIndicator';
import { StylistStep } from './StylistStep';
import { useBookingWizard, type BookingWizardModel } from './useBookingWizard';

const STEPS: readonly ((props: { wizard: BookingWizardModel }) => React.JSX.Element)[] = [
  ServiceStep,
  DateTimeStep,
  StylistStep,
  PaymentStep,
  ConfirmStep,
];

/**
 * The five-step booking: the admin page and the customer portal show it alike.
 * It takes nothing and does not look at who is signed in; what it may read and
 * store follows from the local API's rules.
 */
export function BookingWizard() {
  const wizard = useBookingWizard(startOnlinePayment);
  const { step } = wizard.state;
  const panel = useRef<HTMLElement>(null);
  const shownStep = useRef(step);
  // Every step change moves focus to the new step; the first step on arrival keeps the page's.
  useEffect(() => {
    if (shownStep.current === step) return;
    shownStep.current = step;
    focusStepStart(panel.current);
  }, [step]);
  if (wizard.showSuccess) return <BookingSuccess wizard={wizard} />;
  const Step = STEPS[step] ?? ServiceStep;
  return (
    <div className="flex min-w-0 flex-col gap-5">
      <StepIndicator step={step} />
      <section ref={panel} className="min-w-0 rounded-2xl border border-border bg-surface p-4 sm:p-6" aria-label="Booking step">
        <Step wizard={wizard} />
      </section>
      <div className="flex items-center justify-between gap-3">
        <Button variant="secondary" className="text-text-secondary disabled:opacity-40" disabled={step === 0} onClick={wizard.back}>
          Back
        </Button>
        {step < LAST_STEP ? (
          <Button variant="primary" className="disabled:opacity-40" disabled={!wizard.canContinue} onClick={wizard.next}>
            Continue
          </Button>
        ) : (
          // Held by aria-disabled while the core answers: a disabled button would drop the
          // keyboard's focus to the page, also after a refusal.
          <Button
            variant="primary"
            aria-disabled={wizard.state.confirming}
            className="aria-disabled:cursor-not-allowed aria-disabled:opacity-60"
            onClick={() => void wizard.confirm()}
          >
            Confirm Appointment
          </Button>
        )}
      </div>
    </div>
  );
}
