import { useMemo, type ReactNode } from 'react';
import { DEFAULT_LOGO_URL, DEFAULT_SALON_NAME, DEFAULT_SETTINGS, type SalonSettings } from '../settings';
import { decodeSettings } from '../rows/settings';
import { useSingleton, type SaveOutcome } from '../useSingleton';
import { stateContext } from './context';

export interface SettingsValue {
  settings: SalonSettings;
  /** Stores exactly this value as the whole record; pass every field. */
  updateSettings: (value: SalonSettings) => void;
  /** `updateSettings`, answering whether the store took the value. */
  saveSettings: (value: SalonSettings) => Promise<SaveOutcome>;
  /** True until the stored record has been read (or its read failed). */
  loading: boolean;
}

const [SettingsContext, useSettings] = stateContext<SettingsValue>('useSettings', 'SettingsProvider');
export { useSettings };

const nonEmptyText = (value: unknown): value is string => typeof value === 'string' && value !== '';

export function SettingsProvider({ children }: { children: ReactNode }) {
  const [raw, set, { loading, save }] = useSingleton<Partial<SalonSettings>>('settings', {}, { revertOnRefusal: true });
  const value = useMemo<SettingsValue>(() => {
    const stored = decodeSettings(raw);
    return {
      settings: {
        ...DEFAULT_SETTINGS,
        ...stored,
        logoUrl: nonEmptyText(stored.logoUrl) ? stored.logoUrl : DEFAULT_LOGO_URL,
        salonName: nonEmptyText(stored.salonName) ? stored.salonName : DEFAULT_SALON_NAME,
      },
      updateSettings: (next) => set(next),
      saveSettings: (next) => save(next),
      loading,
    };
  }, [raw, set, save, loading]);
  return <SettingsContext.Provider value={value}>{children}</SettingsContext.Provider>;
}
