import type { Weekday } from '../../data/settings';
import { cx, FOCUS_RING, TextField } from '../../ui';
import { FieldGrid, SettingsCard } from './SettingsCard';
import { WEEKDAYS, type SettingsFormState } from './settingsForm';

export interface ContactHoursCardProps {
  form: SettingsFormState;
  onChange: (patch: Partial<SettingsFormState>) => void;
  onDayPressed: (day: Weekday) => void;
}

export function ContactHoursCard({ form, onChange, onDayPressed }: ContactHoursCardProps) {
  return (
    <SettingsCard title="Contact & hours">
      <FieldGrid>
        <TextField
          label="Phone"
          value={form.phone}
          placeholder="e.g. 044 1234 5678"
          onChange={(phone) => onChange({ phone })}
        />
        <TextField
          label="WhatsApp number"
          value={form.whatsappNumber}
          placeholder="e.g. 9876543210"
          onChange={(whatsappNumber) => onChange({ whatsappNumber })}
        />
        <TextField
          label="Opening time"
          type="time"
          value={form.openingTime}
          onChange={(openingTime) => onChange({ openingTime })}
        />
        <TextField
          label="Closing time"
          type="time"
          value={form.closingTime}
          onChange={(closingTime) => onChange({ closingTime })}
        />
      </FieldGrid>
      <div className="flex flex-col gap-2">
        <span id="working-days-caption" className="text-sm text-text-secondary">
          Working days
        </span>
        <div role="group" aria-labelledby="working-days-caption" className="flex flex-wrap gap-2">
          {WEEKDAYS.map((day) => {
            const on = form.workingDays.includes(day);
            return (
              <button
                key={day}
                type="button"
                aria-pressed={on}
                onClick={() => onDayPressed(day)}
                className={cx(
                  'rounded-full border px-3.5 py-1.5 text-sm font-medium',
                  on ? 'border-gold bg-gold text-gold-ink' : 'border-border-strong text-text-secondary hover:bg-surface-hover',
                  FOCUS_RING,
                )}
              >
                {day}
              </button>
            );
          })}
        </div>
      </div>
    </SettingsCard>
  );
}
