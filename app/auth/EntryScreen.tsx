import { Eye, EyeOff, Lock, ShieldCheck, Users, type LucideIcon } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { RestorePanel } from '../backup/RestorePanel';
import { useSettings } from '../data/providers/SettingsProvider';
import { useShopStatus } from '../data/providers/ShopStatusProvider';
import { EntryIllustration } from '../shell/EntryIllustration';
import { Button, cx, FOCUS_RING } from '../ui';
import { EntryField, ViewHeading } from './entryParts';
import { SetupForm } from './SetupForm';
import { StoreFaultPanel } from './StoreFaultPanel';
import { useUsers } from './UsersProvider';

export const SESSION_ENDED_MESSAGE = 'Your session ended. Please sign in again.';

export interface EntryScreenProps {
  onEnterCustomer: () => void;
  onEnterAdmin: (role: string) => void;
}

function BrandPanel() {
  const { settings } = useSettings();
  const { isOpen } = useShopStatus();
  const figures = [
    { value: settings.salonName.split(/\s/, 1)[0], caption: 'Salon' },
    { value: isOpen ? 'Open' : 'Closed', caption: 'Right now' },
    { value: 'GST', caption: 'Ready invoices' },
  ];
  return (
    <section className="flex flex-col gap-7 bg-brand p-8 text-brand-cream sm:p-[42px] [@media(max-height:700px)]:gap-5 [@media(max-height:700px)]:p-7">
      <div className="h-[46px] w-[46px] overflow-hidden rounded-[13px] bg-gold">
        <img src={settings.logoUrl ?? undefined} alt={settings.salonName} className="h-full w-full object-cover" />
      </div>
      {/* Left out of short windows, so the forms beside it fit without scrolling. */}
      <div className="[@media(max-height:700px)]:hidden">
        <EntryIllustration />
      </div>
      <div className="mt-auto">
        <p className="text-[34px] font-semibold leading-[1.05] tracking-[-0.015em] sm:text-[44px] [@media(max-height:700px)]:text-[34px]">
          The salon,
          <br />
          quietly handled.
        </p>
        <p className="mt-4 max-w-[380px] text-[15px] leading-[1.6] text-brand-pale">
          Bookings, chairs, billing, stock and staff pay in one place — built for salons that run on walk-ins as much
          as calendars.
        </p>
      </div>
      <dl className="flex flex-wrap gap-x-7 gap-y-4 border-t border-[#27423A] pt-[22px]">
        {figures.map(({ value, caption }) => (
          <div key={caption} className="flex flex-col-reverse">
            <dt className="text-[11px] uppercase tracking-[0.12em] text-brand-pale">{caption}</dt>
            <dd className="text-[26px] font-semibold">{value}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

function Choice({ icon: Icon, title, subtitle, onClick }: {
  icon: LucideIcon;
  title: string;
  subtitle: string;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      className={cx('flex w-full items-center gap-4 rounded-xl border border-border-strong p-4 text-left hover:border-brand', FOCUS_RING)}
    >
      <span aria-hidden="true" className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-gold-soft">
        <Icon size={20} className="text-warning" aria-hidden="true" />
      </span>
      <span className="flex flex-col">
        <span className="text-sm font-semibold text-text-primary">{title}</span>
        <span className="text-xs text-text-muted">{subtitle}</span>
      </span>
    </button>
  );
}

export function EntryScreen({ onEnterCustomer, onEnterAdmin }: EntryScreenProps) {
  const { needsSetup, sessionExpired, login, storeFault, storeStartedAfresh } = useUsers();
  const [view, setView] = useState<'choice' | 'sign-in'>(sessionExpired ? 'sign-in' : 'choice');
  const [userId, setUserId] = useState('');
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [remember, setRemember] = useState(false);
  const [message, setMessage] = useState<string | null>(sessionExpired ? SESSION_ENDED_MESSAGE : null);
  const [busy, setBusy] = useState(false);
  const [restoring, setRestoring] = useState(false);

  const signIn = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setMessage(null);
    const result = await login(userId, password, remember);
    setBusy(false);
    if (result.ok && result.role) onEnterAdmin(result.role);
    else setMessage((!result.ok && result.error) || 'Invalid ID or password.');
  };

  const backToChoice = () => {
    setView('choice');
    setUserId('');
    setPassword('');
    setMessage(null);
  };

  let panel;
  if (storeFault) {
    panel = (
      <StoreFaultPanel
        fault={storeFault}
        onStartedAfresh={(restore) => {
          setRestoring(restore);
          storeStartedAfresh();
        }}
      />
    );
  } else if (needsSetup && restoring) {
    // The setup form is unmounted meanwhile, so "Back" brings it back empty.
    panel = <RestorePanel onCancel={() => setRestoring(false)} />;
  } else if (needsSetup) {
    panel = <SetupForm onDone={onEnterAdmin} onRestore={() => setRestoring(true)} />;
  } else if (view === 'choice') {
    panel = (
      <div className="flex flex-col gap-6">
        <ViewHeading eyebrow="Welcome" title="Sign in" lead="Choose how you'd like to continue." />
        <div className="flex flex-col gap-3">
          <Choice icon={Users} title="Continue as Customer" subtitle="Book an appointment" onClick={onEnterCustomer} />
          <Choice
            icon={ShieldCheck}
            title="Staff / Admin Login"
            subtitle="Manage the salon dashboard"
            onClick={() => setView('sign-in')}
          />
        </div>
      </div>
    );
  } else {
    panel = (
      <form onSubmit={signIn} className="flex flex-col gap-6 [@media(max-height:700px)]:gap-4">
        <ViewHeading
          eyebrow="Staff & admin"
          title="Welcome back"
          lead="Sign in with your staff ID and PIN / password."
        />
        <div className="flex flex-col gap-4">
          <EntryField
            label="User ID"
            placeholder="Enter your ID"
            autoComplete="username"
            autoFocus
            value={userId}
            onChange={(event) => {
              setUserId(event.target.value);
              setMessage(null);
            }}
          />
          <EntryField
            label="Password"
            type={showPassword ? 'text' : 'password'}
            placeholder="Enter your password"
            autoComplete="current-password"
            value={password}
            onChange={(event) => {
              setPassword(event.target.value);
              setMessage(null);
            }}
          >
            <button
              type="button"
              onClick={() => setShowPassword((shown) => !shown)}
              aria-label={showPassword ? 'Hide password' : 'Show password'}
              className={cx('absolute inset-y-0 right-0 flex w-10 items-center justify-center rounded-r-xl text-text-muted hover:text-text-primary', FOCUS_RING)}
            >
              {showPassword ? <EyeOff size={16} aria-hidden="true" /> : <Eye size={16} aria-hidden="true" />}
            </button>
          </EntryField>
          <label className="flex items-center gap-2 text-sm text-text-secondary">
            <input
              type="checkbox"
              checked={remember}
              onChange={(event) => setRemember(event.target.checked)}
              className="h-4 w-4 accent-[#1F4D3D]"
            />
            Remember me
          </label>
        </div>
        {message && (
          <p aria-live="polite" className="text-xs font-medium text-critical">
            {message}
          </p>
        )}
        <Button type="submit" variant="primary" busy={busy} busyLabel="Signing in…" disabledOpacity={60} className="w-full py-3 font-medium">
          Sign In
        </Button>
        <button
          type="button"
          onClick={backToChoice}
          className={cx('mx-auto inline-flex items-center gap-1.5 rounded text-xs text-text-muted hover:text-text-primary', FOCUS_RING)}
        >
          <Lock size={12} aria-hidden="true" />
          Back to sign-in options
        </button>
      </form>
    );
  }

  return (
    <main className="flex min-h-screen items-center justify-center bg-page px-4 py-8 [@media(max-height:700px)]:py-4">
      {/* On a phone the form comes first, so its button is in view; the brand panel follows it. */}
      <div className="flex w-full max-w-[896px] flex-col overflow-hidden rounded-[20px] border border-border bg-surface md:grid md:min-h-[min(600px,calc(100vh-2rem))] md:grid-cols-[0.9fr_1.1fr]">
        <div className="order-last md:order-none md:flex md:flex-col [&>section]:flex-1">
          <BrandPanel />
        </div>
        <section className="flex flex-col justify-center gap-6 p-6 sm:p-[42px] [@media(max-height:700px)]:p-7">{panel}</section>
      </div>
    </main>
  );
}
