import type { MouseEvent } from 'react';
import { Button } from '../../../ui';
import type { BookingSyncStatus } from './bookingSync';
import { QrCodeImage } from './QrCodeImage';

export const NOT_PUBLISHED_YET = 'Getting your page ready — it goes live the next time this device is online.';

function localTime(iso: string): string {
  const time = new Date(iso);
  return Number.isNaN(time.getTime()) ? iso : time.toLocaleString();
}

export function publishedLine(status: BookingSyncStatus): string {
  if (!status.publishedAt) return NOT_PUBLISHED_YET;
  const checked = status.lastPulledAt ? localTime(status.lastPulledAt) : '—';
  return `Updated ${localTime(status.publishedAt)} · last checked for bookings ${checked}`;
}

export interface LiveBookingViewProps {
  status: BookingSyncStatus;
  link: string;
  busy: boolean;
  onOpenLink: () => void;
  onCopy: () => void;
  onShare: () => void;
  onPoster: () => void;
  onCheck: () => void;
  onTurnOff: () => void;
}

/** The live page: its QR code, its link and what can be done with it. */
export function LiveBookingView({ status, link, busy, onOpenLink, onCopy, onShare, onPoster, onCheck, onTurnOff }: LiveBookingViewProps) {
  // The tab stays where it is; the system browser shows the page.
  const open = (event: MouseEvent) => {
    event.preventDefault();
    onOpenLink();
  };
  return (
    <div className="flex flex-col items-start gap-5 sm:flex-row">
      <QrCodeImage url={link} />
      <div className="flex min-w-0 flex-col gap-3 text-sm text-text-primary">
        <p className="break-all">
          Your link:{' '}
          <a href={link} onClick={open} className="font-medium underline">
            {link}
          </a>
        </p>
        <p className="text-xs text-text-muted">{publishedLine(status)}</p>
        <div className="flex flex-wrap gap-2">
          <Button onClick={onCopy}>Copy link</Button>
          <Button onClick={onShare}>Share on WhatsApp</Button>
          <Button onClick={onPoster} disabled={busy}>
            Download QR poster
          </Button>
          <Button onClick={onCheck} disabled={busy}>
            Check now
          </Button>
          <Button onClick={onTurnOff} disabled={busy}>
            Turn off
          </Button>
        </div>
      </div>
    </div>
  );
}
