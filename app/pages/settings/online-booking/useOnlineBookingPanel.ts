import { useCallback, useEffect, useRef, useState } from 'react';
import { messageOf } from '../../../data/errors';
import { useSettings } from '../../../data/providers/SettingsProvider';
import { whatsAppLink } from '../../../messaging/whatsapp';
import { saveFileAt } from '../../../platform/files';
import { openExternal } from '../../../platform/openExternal';
import { getBookingSyncStatus, publishBookingPage, pullBookingRequests, type BookingSyncStatus } from './bookingSync';
import { posterFileName, renderQrPoster } from './qrPoster';

export type PanelView = 'loading' | 'live' | 'off' | 'not-created';

export const POSTER_SAVED = 'QR poster ready — print it for your counter.';
export const POSTER_NOT_SAVED = 'Could not save the QR poster on this device.';
export const TURNED_OFF = 'Online booking turned off. Your link stays the same if you turn it on again.';
export const UP_TO_DATE = 'Up to date — no new bookings.';

export function viewOf(status: BookingSyncStatus | null): PanelView {
  if (!status) return 'loading';
  if (status.turnedOff) return 'off';
  return status.url ? 'live' : 'not-created';
}

/** The tab's state and its actions; the status is read at opening and after every action. */
export function useOnlineBookingPanel() {
  const { settings } = useSettings();
  const salonName = settings.salonName;
  const [status, setStatus] = useState<BookingSyncStatus | null>(null);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);
  const live = useRef(true);

  const readStatus = useCallback(
    () =>
      getBookingSyncStatus().then(
        (read) => {
          if (live.current) setStatus(read);
        },
        (failure: unknown) => {
          if (live.current) setError(messageOf(failure));
        },
      ),
    [],
  );

  useEffect(() => {
    live.current = true;
    void readStatus();
    return () => {
      live.current = false;
    };
  }, [readStatus]);

  // Message and error are cleared first, so the two never show together after an action.
  const runAction = async (action: () => Promise<string>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setMessage(null);
    setError(null);
    try {
      const text = await action();
      if (live.current) setMessage(text);
    } catch (failure) {
      if (live.current) setError(messageOf(failure));
    }
    await readStatus();
    running.current = false;
    if (live.current) setBusy(false);
  };

  const link = status?.url ?? '';
  const turnOn = () => runAction(async () => `Online booking is on: ${await publishBookingPage(true)}`);

  return {
    status,
    view: viewOf(status),
    link,
    busy,
    message,
    error,
    openLink: () => openExternal(link),
    copyLink: () => {
      const clipboard = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
      if (!clipboard) return;
      clipboard.writeText(link).then(
        () => {
          if (live.current) setMessage('Link copied.');
        },
        () => undefined,
      );
    },
    shareOnWhatsApp: () => {
      openExternal(whatsAppLink('', `Book your appointment at ${salonName} online: ${link}`));
    },
    downloadPoster: () =>
      runAction(async () => {
        const poster = renderQrPoster(link, salonName);
        const saved = await saveFileAt(posterFileName(salonName), poster, 'image/png', 'Save QR poster');
        if (saved.status !== 'saved') return POSTER_NOT_SAVED;
        // The desktop's dialog chose the place; say it, so the file can be found to print.
        return saved.path === null ? POSTER_SAVED : `${POSTER_SAVED} Saved to ${saved.path}.`;
      }),
    checkNow: () =>
      runAction(async () => {
        await publishBookingPage(true);
        const added = await pullBookingRequests();
        return added > 0 ? `${added} new booking(s) added to Appointments.` : UP_TO_DATE;
      }),
    turnOff: () =>
      runAction(async () => {
        await publishBookingPage(false);
        return TURNED_OFF;
      }),
    turnOn,
  };
}
