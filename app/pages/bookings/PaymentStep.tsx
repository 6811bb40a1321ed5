import { formatRupees } from '../../shell/money';
import { PaymentMethodPicker } from '../billing/PaymentMethodPicker';
import { Button } from '../../ui';
import type { BookingWizardModel } from './useBookingWizard';

export function PaymentStep({ wizard }: { wizard: BookingWizardModel }) {
  const { state, selection } = wizard;
  const paid = state.paymentStatus === 'paid';
  return (
    <div className="flex flex-col gap-4">
      <h3 tabIndex={-1} className="text-base font-semibold text-text-primary focus:outline-none">Choose a payment method</h3>
      <PaymentMethodPicker value={state.paymentMethod} onChange={wizard.chooseMethod} />
      {state.paymentMethod === 'online' ? (
        <div className="flex flex-col items-start gap-2">
          <Button variant="primary" disabled={state.paying || paid} onClick={() => void wizard.pay()}>
            {state.paying ? 'Processing…' : paid ? 'Paid' : `Pay ${formatRupees(selection.total)} now`}
          </Button>
          {state.paymentMessage !== null && (
            <p role="status" className="text-xs text-text-muted">
              {state.paymentMessage}
            </p>
          )}
        </div>
      ) : (
        <p className="text-sm text-text-secondary">
          {`You’ll pay ${state.paymentMethod.toUpperCase()} at the salon. Payment status will be marked pending until settled.`}
        </p>
      )}
    </div>
  );
}
