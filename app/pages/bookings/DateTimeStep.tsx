import { dayOfMonth, monthYear, shortWeekday, weekdayDayMonth } from './bookingDates';
import { AFTERNOON_SLOTS, MORNING_SLOTS } from './timeSlots';
import type { BookingWizardModel } from './useBookingWizard';

function SlotGroup({ title, slots, chosen, onChoose }: { title: string; slots: readonly string[]; chosen: string | null; onChoose: (slot: string) => void }) {
  return (
    <fieldset className="flex flex-col gap-2">
      <legend className="mb-2 text-sm font-medium text-text-secondary">{title}</legend>
      <div className="grid grid-cols-3 gap-2 sm:grid-cols-4 lg:grid-cols-6">
        {slots.map((slot) => (
          <button
            key={slot}
            type="button"
            aria-pressed={slot === chosen}
            onClick={() => onChoose(slot)}
            className={`rounded-xl border px-2 py-2.5 text-sm tabular-nums transition-colors ${
              slot === chosen ? 'border-brand bg-brand text-brand-cream' : 'border-border bg-surface text-text-primary hover:border-brand'
            }`}
          >
            {slot}
          </button>
        ))}
      </div>
    </fieldset>
  );
}

export function DateTimeStep({ wizard }: { wizard: BookingWizardModel }) {
  const { state } = wizard;
  return (
    <div className="flex flex-col gap-5">
      <h3 tabIndex={-1} className="text-base font-semibold text-text-primary focus:outline-none">{state.day === null ? 'Choose a date' : monthYear(state.day)}</h3>
      <div className="-mx-1 flex gap-2 overflow-x-auto px-1 pb-1" role="group" aria-label="Day">
        {wizard.days.map((day) => {
          const chosen = day === state.day;
          return (
            <button
              key={day}
              type="button"
              aria-pressed={chosen}
              aria-label={weekdayDayMonth(day)}
              onClick={() => wizard.chooseDay(day)}
              className={`flex w-14 shrink-0 flex-col items-center gap-0.5 rounded-xl border py-2.5 transition-colors ${
                chosen ? 'border-text-primary bg-text-primary text-brand-cream' : 'border-border bg-surface text-text-primary hover:border-text-primary'
              }`}
            >
              <span className={`text-[11px] uppercase tracking-wider ${chosen ? '' : 'text-text-muted'}`}>{shortWeekday(day)}</span>
              <span className="text-lg font-semibold">{dayOfMonth(day)}</span>
            </button>
          );
        })}
      </div>
      <SlotGroup title="Morning" slots={MORNING_SLOTS} chosen={state.slot} onChoose={wizard.chooseSlot} />
      <SlotGroup title="Afternoon" slots={AFTERNOON_SLOTS} chosen={state.slot} onChoose={wizard.chooseSlot} />
    </div>
  );
}
