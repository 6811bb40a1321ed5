import { useState, type FormEvent } from 'react';
import { Button } from '../ui';
import { EntryField, ViewHeading } from './entryParts';
import { useUsers } from './UsersProvider';

export interface SetupFormProps {
  /** Called with the new owner's role once the salon is set up. */
  onDone: (role: string) => void;
  /** When given, the form offers to restore a backup instead. */
  onRestore?: () => void;
}

const EMPTY = { salonName: '', ownerName: '', phone: '', userId: 'owner', password: '', repeat: '' };

export function SetupForm({ onDone, onRestore }: SetupFormProps) {
  const { setupOwner } = useUsers();
  const [fields, setFields] = useState(EMPTY);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const field = (name: keyof typeof EMPTY) => ({
    value: fields[name],
    onChange: (event: { target: { value: string } }) => setFields((f) => ({ ...f, [name]: event.target.value })),
  });

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (fields.password !== fields.repeat) {
      setError('The two PINs / passwords do not match.');
      return;
    }
    setBusy(true);
    setError(null);
    const { salonName, ownerName, phone, userId, password } = fields;
    const result = await setupOwner({ salonName, ownerName, phone, userId, password });
    setBusy(false);
    if (result.ok) onDone(result.role);
    else setError(result.error || 'Could not finish setup.');
  };

  return (
    <form aria-label="Set up this device" onSubmit={submit} className="flex flex-col gap-6 [@media(max-height:700px)]:gap-4">
      <ViewHeading
        compact
        eyebrow="First time on this device"
        title="Set up your salon"
        lead="Your data stays on this device. Turn on backups after setup so you never lose it."
      />
      <div className="flex flex-col gap-4 [@media(max-height:700px)]:gap-3">
        <EntryField label="Salon name" placeholder="e.g. Willow & Wax Studio" required autoFocus {...field('salonName')} />
        <div className="contents sm:grid sm:grid-cols-2 sm:gap-4">
          <EntryField label="Owner name" placeholder="Your name" required {...field('ownerName')} />
          <EntryField label="Salon phone" type="tel" inputMode="tel" placeholder="Optional" {...field('phone')} />
        </div>
        <EntryField label="Owner login ID" autoComplete="username" required {...field('userId')} />
        <div className="contents sm:grid sm:grid-cols-2 sm:gap-4">
          <EntryField
            label="PIN or password"
            type="password"
            autoComplete="new-password"
            placeholder="At least 4 characters"
            required
            {...field('password')}
          />
          <EntryField label="Repeat it" type="password" autoComplete="new-password" required {...field('repeat')} />
        </div>
      </div>
      {error && (
        <p role="alert" className="text-xs font-medium text-critical">
          {error}
        </p>
      )}
      <Button type="submit" variant="primary" busy={busy} busyLabel="Setting up…" disabledOpacity={60} className="w-full py-3 font-medium">
        Create salon
      </Button>
      {onRestore && (
        <button type="button" onClick={onRestore} className="mx-auto rounded text-xs text-text-muted underline">
          Moving from another device? Restore a backup
        </button>
      )}
    </form>
  );
}
