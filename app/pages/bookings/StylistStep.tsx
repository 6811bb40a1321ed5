import { Avatar } from '../../ui';
import type { BookingWizardModel } from './useBookingWizard';

export function StylistStep({ wizard }: { wizard: BookingWizardModel }) {
  const { freeStylists, staffCount, state } = wizard;
  return (
    <div className="flex flex-col gap-4">
      {freeStylists.length < staffCount && (
        <p className="text-sm text-text-muted">Some stylists are currently unavailable and are not shown below.</p>
      )}
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
        {freeStylists.map((member) => {
          const chosen = member.id === state.stylistId;
          return (
            <button
              key={member.id}
              type="button"
              aria-pressed={chosen}
              onClick={() => wizard.chooseStylist(member.id)}
              className={`flex min-w-0 items-center gap-3 rounded-xl border p-4 text-left transition-colors ${
                chosen ? 'border-brand bg-brand-pale' : 'border-border bg-surface hover:border-brand'
              }`}
            >
              <Avatar name={member.name} size="sm" />
              <span className="min-w-0">
                <span className="block truncate text-sm font-medium text-text-primary">{member.name}</span>
                <span className="block truncate text-xs text-text-muted">{member.role}</span>
              </span>
            </button>
          );
        })}
      </div>
    </div>
  );
}
