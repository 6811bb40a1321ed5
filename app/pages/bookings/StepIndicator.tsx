import { Check } from 'lucide-react';
import { Fragment } from 'react';
import { BOOKING_STEPS } from './bookingRules';

/** Where the booking stands; the markers are not buttons. */
export function StepIndicator({ step }: { step: number }) {
  return (
    // Titles may shrink and cut with an ellipsis: at 1024 px beside the sidebar the five
    // titles only just fit, and they must never run past the panel.
    <ol className="flex items-center gap-1.5" aria-label="Booking steps">
      {BOOKING_STEPS.map((title, index) => {
        const done = index < step;
        const current = index === step;
        const marker = done
          ? 'bg-brand text-brand-cream'
          : current
            ? 'border-2 border-brand text-brand'
            : 'border border-border text-text-muted';
        return (
          <Fragment key={title}>
            {index > 0 && (
              <li aria-hidden="true" className={`h-px min-w-2 flex-1 ${index <= step ? 'bg-brand' : 'bg-border'}`} />
            )}
            <li className="flex min-w-0 items-center gap-2" aria-current={current ? 'step' : undefined}>
              <span className={`flex h-8 w-8 shrink-0 items-center justify-center rounded-full text-sm font-semibold ${marker}`}>
                {done ? <Check aria-hidden="true" size={16} /> : index + 1}
              </span>
              <span className={`hidden min-w-0 truncate text-sm sm:inline ${index <= step ? 'text-text-primary' : 'text-text-muted'}`}>
                {title}
              </span>
            </li>
          </Fragment>
        );
      })}
    </ol>
  );
}
