import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useUsers } from '../../auth/UsersProvider';
import { BackupPanel } from '../../backup/BackupPanel';
import { getDataMode } from '../../data/api';
import { useSettings } from '../../data/providers/SettingsProvider';
import type { Weekday } from '../../data/settings';
import { ActivityLogPanel } from './ActivityLogPanel';
import { BillingSettingsCard } from './BillingSettingsCard';
import { ContactHoursCard } from './ContactHoursCard';
import { OnlineBookingPanel } from './online-booking/OnlineBookingPanel';
import { readAsDataUrl } from './readAsDataUrl';
import { formFromSettings, formProblem, settingsFromForm, toggleDay, type SettingsFormState } from './settingsForm';
import { OWNER_DEVICE_TABS, SETTINGS_TABS, type SettingsTabId } from './settingsTabs';
import { ShopProfileCard } from './ShopProfileCard';
import { Button, cx, FOCUS_RING } from '../../ui';

// A stored settings record holds at most 4,000,000 characters; a picture's data URL is a third larger than its file.
export const LOGO_MAX_BYTES = 2.5 * 1024 * 1024;
export const LOGO_TOO_LARGE = 'This picture is too large for a logo. Choose one under 2.5 MB.';

function useOwnerTabsListed(): boolean {
  const { currentUser } = useUsers();
  // The account's own role: the owner's "View as" choice does not hide them.
  return getDataMode() === 'device' && currentUser?.role === 'owner';
}

function SettingsForm() {
  const { settings, saveSettings } = useSettings();
  const ownerTabs = useOwnerTabsListed();
  const [form, setForm] = useState<SettingsFormState>(() => formFromSettings(settings));
  const [tab, setTab] = useState<SettingsTabId>('profile');
  const [saved, setSaved] = useState(false);
  const [saveError, setSaveError] = useState('');
  const [saving, setSaving] = useState(false);
  const [logoError, setLogoError] = useState<string | null>(null);
  const edits = useRef(0);
  const logoTurn = useRef(0);
  const savingRef = useRef(false);
  const mounted = useRef(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const tabs = SETTINGS_TABS.filter((entry) => ownerTabs || !entry.ownerOnly);
  const shown = tabs.some((entry) => entry.id === tab) ? tab : 'profile';

  const edited = () => {
    edits.current += 1;
    setSaved(false);
  };
  const change = (patch: Partial<SettingsFormState>) => {
    edited();
    setForm((current) => ({ ...current, ...patch }));
  };
  const pressDay = (day: Weekday) => {
    edited();
    setForm((current) => ({ ...current, workingDays: toggleDay(current.workingDays, day) }));
  };
  // The latest logo action counts: a file still being read when another is chosen, or the logo removed, is dropped.
  const chooseLogo = (file: File) => {
    const turn = ++logoTurn.current;
    // Refused here, in plain words, rather than by the store at the next save.
    if (file.size > LOGO_MAX_BYTES) {
      setLogoError(LOGO_TOO_LARGE);
      return;
    }
    setLogoError(null);
    edited();
    readAsDataUrl(file).then(
      (logoUrl) => {
        if (mounted.current && turn === logoTurn.current) change({ logoUrl });
      },
      () => undefined,
    );
  };
  const removeLogo = () => {
    logoTurn.current += 1;
    setLogoError(null);
    change({ logoUrl: null });
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (savingRef.current) return;
    const problem = formProblem(form);
    if (problem) {
      setSaved(false);
      setSaveError(problem);
      return;
    }
    savingRef.current = true;
    const editsAtSave = edits.current;
    setSaving(true);
    setSaved(false);
    setSaveError('');
    const outcome = await saveSettings(settingsFromForm(form));
    savingRef.current = false;
    if (!mounted.current) return;
    setSaving(false);
    // A refusal keeps the form as it is, so nothing typed is lost.
    if (!outcome.ok) setSaveError(outcome.error);
    else if (edits.current === editsAtSave) setSaved(true);
  };

  return (
    <form onSubmit={(event) => void submit(event)} className="flex flex-wrap items-start gap-6">
      <nav aria-label="Settings sections" className="flex min-w-[180px] basis-[200px] flex-col gap-1">
        {tabs.map((entry) => (
          <button
            key={entry.id}
            type="button"
            aria-current={entry.id === shown ? 'page' : undefined}
            onClick={() => setTab(entry.id)}
            className={cx(
              'rounded-xl px-3.5 py-2.5 text-left text-sm font-medium',
              entry.id === shown ? 'bg-brand-pale text-brand' : 'text-text-secondary hover:bg-surface-hover',
              FOCUS_RING,
            )}
          >
            {entry.label}
          </button>
        ))}
      </nav>
      <div className="flex min-w-0 grow basis-[340px] flex-col gap-5">
        {shown === 'profile' && (
          <ShopProfileCard
            form={form}
            onChange={change}
            onLogoChosen={chooseLogo}
            onLogoRemoved={removeLogo}
            logoError={logoError}
          />
        )}
        {shown === 'hours' && <ContactHoursCard form={form} onChange={change} onDayPressed={pressDay} />}
        {shown === 'billing' && <BillingSettingsCard form={form} onChange={change} />}
        {shown === 'backup' && <BackupPanel />}
        {shown === 'booking' && <OnlineBookingPanel />}
        {shown === 'activity' && <ActivityLogPanel />}
        {!OWNER_DEVICE_TABS.includes(shown) && (
          <div className="flex flex-wrap items-center gap-3">
            <Button type="submit" variant="primary" disabled={saving}>
              Save changes
            </Button>
            {saved && <span className="text-sm font-medium text-good">Saved.</span>}
            {saveError !== '' && (
              <p role="alert" className="text-sm font-medium text-critical">
                {saveError}
              </p>
            )}
          </div>
        )}
      </div>
    </form>
  );
}

/** The salon's own settings in tabs, and the owner's panels beside them. */
export function SettingsPage() {
  const { loading } = useSettings();
  // The form is filled once; filled before the stored record arrived, a save would write the defaults over it.
  if (loading) {
    return (
      <p role="status" className="text-sm text-text-muted">
        Loading…
      </p>
    );
  }
  return <SettingsForm />;
}
