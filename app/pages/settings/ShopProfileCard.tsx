import { ImagePlus, Trash2 } from 'lucide-react';
import { useRef } from 'react';
import { LabeledInput } from '../../shell/LabeledInput';
import { FIELD_CLASS, FieldGrid, SettingsCard } from './SettingsCard';
import type { SettingsFormState } from './settingsForm';

export interface ShopProfileCardProps {
  form: SettingsFormState;
  onChange: (patch: Partial<SettingsFormState>) => void;
  onLogoChosen: (file: File) => void;
  onLogoRemoved: () => void;
}

export function ShopProfileCard({ form, onChange, onLogoChosen, onLogoRemoved }: ShopProfileCardProps) {
  const fileInput = useRef<HTMLInputElement>(null);
  const hasLogo = form.logoUrl !== null;

  const removeLogo = () => {
    // Lets the same file be chosen again afterwards.
    if (fileInput.current) fileInput.current.value = '';
    onLogoRemoved();
  };

  return (
    <SettingsCard title="Shop profile">
      <div className="flex flex-wrap items-center gap-4">
        <div className="flex h-16 w-16 shrink-0 items-center justify-center overflow-hidden rounded-2xl border border-border bg-surface-alt">
          {hasLogo ? (
            <img src={form.logoUrl ?? undefined} alt="Salon logo" className="h-full w-full object-cover" />
          ) : (
            <ImagePlus size={24} className="text-text-muted" aria-hidden="true" />
          )}
        </div>
        <div className="flex flex-col gap-2">
          <div className="flex items-center gap-2">
            <button
              type="button"
              onClick={() => fileInput.current?.click()}
              className="rounded-xl border border-border-strong px-3.5 py-2 text-sm font-medium text-text-primary hover:bg-surface-hover"
            >
              {hasLogo ? 'Change logo' : 'Upload logo'}
            </button>
            {hasLogo && (
              <button
                type="button"
                aria-label="Remove logo"
                onClick={removeLogo}
                className="flex h-9 w-9 items-center justify-center rounded-xl border border-border-strong text-critical hover:bg-critical-soft"
              >
                <Trash2 size={16} aria-hidden="true" />
              </button>
            )}
          </div>
          <p className="text-xs text-text-muted">PNG or JPG, shown across the sidebar and login screen.</p>
        </div>
        <input
          ref={fileInput}
          type="file"
          accept="image/*"
          hidden
          onChange={(event) => {
            const file = event.target.files?.[0];
            if (file) onLogoChosen(file);
          }}
        />
      </div>
      <FieldGrid>
        <LabeledInput
          label="Salon name"
          value={form.salonName}
          placeholder="e.g. LUNESSA"
          onChange={(salonName) => onChange({ salonName })}
        />
        <LabeledInput
          label="Email address"
          type="email"
          value={form.email}
          placeholder="e.g. hello@yoursalon.in"
          onChange={(email) => onChange({ email })}
        />
      </FieldGrid>
      <label className="flex flex-col gap-1.5">
        <span className="text-sm text-text-secondary">Address</span>
        <textarea
          rows={3}
          value={form.address}
          placeholder="e.g. 12 MG Road, Indiranagar, Bengaluru 560038"
          onChange={(event) => onChange({ address: event.target.value })}
          className={`resize-y ${FIELD_CLASS}`}
        />
      </label>
    </SettingsCard>
  );
}
