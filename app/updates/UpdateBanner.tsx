import { useEffect, useState } from 'react';
import { getDataMode } from '../data/api';
import { Button } from '../ui';
import { openExternal } from '../platform/openExternal';
import { installUpdate } from './installUpdate';
import { checkForUpdate, type UpdateEntry } from './versionCheck';

type Phase = 'ready' | 'installing' | 'opened-installer' | 'error';

const PILL = 'rounded-full';

function messageOf(error: unknown): string {
  const message = error instanceof Error ? error.message : undefined;
  return message ? message : String(error);
}

/** Offers a newer published version; asks once each time the admin app opens. */
export function UpdateBanner() {
  const [entry, setEntry] = useState<UpdateEntry | null>(null);
  const [hidden, setHidden] = useState(false);
  const [phase, setPhase] = useState<Phase>('ready');
  const [progress, setProgress] = useState<number | null>(null);
  const [errorText, setErrorText] = useState('');

  useEffect(() => {
    if (getDataMode() !== 'device') return;
    let live = true;
    checkForUpdate().then((offered) => {
      if (live) setEntry(offered);
    });
    return () => {
      live = false;
    };
  }, []);

  if (!entry || hidden) return null;

  const install = () => {
    setPhase('installing');
    setProgress(null);
    setErrorText('');
    installUpdate(entry, setProgress).then(
      () => setPhase('opened-installer'),
      (error: unknown) => {
        setErrorText(messageOf(error));
        setPhase('error');
      },
    );
  };

  let text: string;
  if (phase === 'ready') {
    text = `New version ${entry.version} of Velmora is available.${entry.notes ? ` ${entry.notes}` : ''} Your data stays.`;
  } else if (phase === 'installing') {
    text = `Downloading Velmora ${entry.version}${progress === null ? '…' : ` — ${progress}%`} Keep the app open.`;
  } else if (phase === 'opened-installer') {
    text = 'Installing… Velmora restarts by itself.';
  } else {
    text = `The update could not be installed here: ${errorText} You can download it from the website instead.`;
  }

  return (
    <div role="status" className="flex w-full flex-wrap items-center gap-3 bg-gold-soft px-4 py-2 text-sm text-text-primary">
      <span className="min-w-0 flex-1">{text}</span>
      {phase === 'ready' && (
        <Button size="sm" variant="primary" onClick={install} className={PILL}>
          Update now
        </Button>
      )}
      {phase === 'error' && (
        <>
          <Button size="sm" variant="ghost" onClick={install} className={`${PILL} border border-current text-text-primary`}>
            Try again
          </Button>
          <Button size="sm" variant="primary" onClick={() => openExternal(entry.url)} className={PILL}>
            Download
          </Button>
        </>
      )}
      {phase !== 'installing' && (
        <Button size="sm" variant="ghost" aria-label="Hide" onClick={() => setHidden(true)} className="px-2">
          ✕
        </Button>
      )}
    </div>
  );
}
