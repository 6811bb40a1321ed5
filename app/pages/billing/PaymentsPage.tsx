import { CreditCard, Receipt } from 'lucide-react';
import { Button, EmptyState, PageStack } from '../../ui';
import { PaymentsSummary } from './PaymentsSummary';
import { PaymentsTable } from './PaymentsTable';
import { usePaymentsPage } from './usePaymentsPage';

/** The money side of the bills; it only reads. */
export function PaymentsPage() {
  const page = usePaymentsPage();
  if (page.empty) {
    return (
      <EmptyState
        icon={CreditCard}
        title="No payments yet"
        description="Payments show up here as soon as a bill is created and collected in Billing / POS."
        action={
          <Button variant="primary" icon={Receipt} onClick={page.openBilling}>
            Go to Billing / POS
          </Button>
        }
      />
    );
  }
  return (
    <PageStack>
      <PaymentsSummary figures={page.figures} pending={page.pending} />
      {!page.pending && <PaymentsTable bills={page.bills} />}
    </PageStack>
  );
}
