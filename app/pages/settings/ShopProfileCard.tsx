import { ImagePlus, Trash2 } from 'lucide-react';
import { useRef } from 'react';
import { Button, IconButton, TextArea, TextField } from '../../ui';
import { FieldGrid, SettingsCard } from './SettingsCard';
import type { SettingsFormState } from './settingsForm';

export interface ShopProfileCardProps {
  form: SettingsFormState;
  onChange: (patch: Partial<SettingsFormState>) => void;
  onLogoChosen: (file: File) => void;
  onLogoRemoved: () => void;
  /** Why the last picture chosen was not taken. */
  logoError?: string | null;
}

export function ShopProfileCard({ form, onChange, onLogoChosen, onLogoRemoved, logoError }: ShopProfileCardProps) {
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
            <Button variant="secondary" onClick={() => fileInput.current?.click()}>
              {hasLogo ? 'Change logo' : 'Upload logo'}
            </Button>
            {hasLogo && (
              <IconButton label="Remove logo" icon={Trash2} tone="danger" onClick={removeLogo} className="border border-border-strong" />
            )}
          </div>
          <p className="text-xs text-text-muted">PNG or JPG, shown across the sidebar and login screen.</p>
          {logoError && (
            <p role="alert" className="text-xs font-medium text-critical">
              {logoError}
            </p>
          )}
        </div>
        <input
          ref={fileInput}
          type="file"
          accept="image/*"
          hidden
          onChange={(event) => {
            const file = event.target.files?.[0];
            if (file) onLogoChosen(file);
            // The same file may be chosen again after a refusal.
            event.target.value = '';
          }}
        />
      </div>
      <FieldGrid>
        <TextField
          label="Salon name"
          value={form.salonName}
          placeholder="e.g. LUNESSA"
          onChange={(salonName) => onChange({ salonName })}
        />
        <TextField
          label="Email address"
          type="email"
          value={form.email}
          placeholder="e.g. hello@yoursalon.in"
          onChange={(email) => onChange({ email })}
        />
      </FieldGrid>
      <TextArea
        label="Address"
        value={form.address}
        placeholder="e.g. 12 MG Road, Indiranagar, Bengaluru 560038"
        onChange={(address) => onChange({ address })}
      />
    </SettingsCard>
  );
}
