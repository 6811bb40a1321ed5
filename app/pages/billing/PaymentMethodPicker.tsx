import { cx, FOCUS_RING } from '../../ui';
import { PAYMENT_METHODS } from './paymentVocabulary';
import type { PaymentMethod } from './types';

export interface PaymentMethodPickerProps {
  value: PaymentMethod | null | undefined;
  onChange: (method: PaymentMethod) => void;
  /** The heading above the buttons; empty text shows none. */
  label?: string;
  /** Which methods to offer, always in the vocabulary's order; by default the first four. */
  methods?: readonly string[];
}

const DEFAULT_METHODS = PAYMENT_METHODS.slice(0, 4);

/** A row of buttons choosing one payment method; it holds no state of its own. */
export function PaymentMethodPicker({ value, onChange, label = 'Payment method', methods }: PaymentMethodPickerProps) {
  const shown = methods === undefined ? DEFAULT_METHODS : PAYMENT_METHODS.filter((entry) => methods.includes(entry.id));
  return (
    <div role="group" aria-label={label || 'Payment method'}>
      {label !== '' && <p className="mb-2 text-sm font-medium text-text-secondary">{label}</p>}
      <div className="grid grid-cols-2 gap-2.5 sm:grid-cols-4">
        {shown.map((entry) => {
          const chosen = entry.id === value;
          return (
            <button
              key={entry.id}
              type="button"
              aria-pressed={chosen}
              onClick={() => onChange(entry.id)}
              className={cx(
                'rounded-xl border-2 px-3 py-2.5 text-center text-sm font-medium',
                chosen
                  ? 'border-[#1F4D3D] bg-[#DDE7E0] text-[#12332A]'
                  : 'border-border text-text-secondary hover:bg-overlay',
                FOCUS_RING,
              )}
            >
              {entry.label}
            </button>
          );
        })}
      </div>
    </div>
  );
}
