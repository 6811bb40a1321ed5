// Shown instead of signing in when the data file could not be used at start.
import { useState } from 'react';
import { apiRequest } from '../data/api';
import { confirmAction } from '../shell/confirmAction';
import { Button } from '../ui';
import { ViewHeading } from './entryParts';
import type { StoreFault } from './UsersProvider';

export const FRESH_START_QUESTION =
  'Start afresh as a new salon? The old data file stays in the data folder, but Velmora will not show it.';
const FAILED_MESSAGE = 'The data file could not be set aside. Close Velmora and try again.';

/** Sets the file aside (it is kept), then hands over to the first-run screen: restore or set up. */
export function StoreFaultPanel({ fault, onStartedAfresh }: {
  fault: StoreFault;
  onStartedAfresh: (restore: boolean) => void;
}) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const setAside = async (restore: boolean) => {
    if (!restore && !(await confirmAction(FRESH_START_QUESTION))) return;
    setBusy(true);
    setError(null);
    const result = await apiRequest('/api/store/fresh-start', { method: 'POST', body: '{}' }).catch(() => null);
    setBusy(false);
    if (result?.ok) onStartedAfresh(restore);
    else setError((result && !result.ok && result.data.error) || FAILED_MESSAGE);
  };

  return (
    <div className="flex flex-col gap-6">
      <ViewHeading
        eyebrow="Data file"
        title={fault.kind === 'empty' ? 'The data file is empty' : 'The data file is damaged'}
        lead="Velmora cannot open this salon's data."
      />
      <p role="alert" className="text-sm font-medium text-critical">
        {fault.message}
      </p>
      {error && (
        <p role="alert" className="text-xs font-medium text-critical">
          {error}
        </p>
      )}
      <div className="flex flex-col gap-3">
        <Button
          variant="primary"
          busy={busy}
          busyLabel="Setting the file aside…"
          className="w-full py-3 font-medium"
          onClick={() => void setAside(true)}
        >
          Restore a backup
        </Button>
        <button
          type="button"
          disabled={busy}
          onClick={() => void setAside(false)}
          className="mx-auto rounded text-xs text-text-muted underline"
        >
          Start afresh as a new salon
        </button>
      </div>
    </div>
  );
}
