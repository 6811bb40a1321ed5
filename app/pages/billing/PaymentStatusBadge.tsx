import { CircleHelp } from 'lucide-react';
import { isPaymentStatus, PAYMENT_STATUS_STYLES } from './paymentVocabulary';

/** The coloured pill of a payment status; a value outside the four shows as a plain pill. */
export function PaymentStatusBadge({ status }: { status: unknown }) {
  const style = isPaymentStatus(status)
    ? PAYMENT_STATUS_STYLES[status]
    : { label: String(status ?? '') || 'Unknown', icon: CircleHelp, textColor: 'var(--color-text-secondary)', bg: 'var(--color-surface-alt)' };
  const Icon = style.icon;
  return (
    <span
      className="inline-flex items-center gap-1.5 whitespace-nowrap rounded-full px-2.5 py-1 text-xs font-medium"
      style={{ color: style.textColor, backgroundColor: style.bg }}
    >
      <Icon size={14} strokeWidth={2.25} aria-hidden="true" />
      {style.label}
    </span>
  );
}
