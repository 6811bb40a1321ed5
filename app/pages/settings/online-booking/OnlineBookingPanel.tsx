import { Button, Card } from '../../../ui';
import { LiveBookingView } from './LiveBookingView';
import { useOnlineBookingPanel } from './useOnlineBookingPanel';

const EXPLANATION =
  'Customers pick a service and time on your page. Only your services, opening hours and which slots are taken are published — never customer details. New bookings appear in Appointments as “pending” whenever this device is online; confirm them there.';

/** The owner's booking link, its QR code and poster, and the switch of online booking. */
export function OnlineBookingPanel() {
  const panel = useOnlineBookingPanel();
  return (
    <div className="flex flex-col gap-5">
      <Card>
        <h3 className="mb-1 text-sm font-semibold text-text-secondary">Online booking page</h3>
        <p className="mb-4 text-xs text-text-muted">{EXPLANATION}</p>
        {panel.view === 'loading' && <p className="text-sm text-text-muted">Loading…</p>}
        {panel.view === 'live' && panel.status && (
          <LiveBookingView
            status={panel.status}
            link={panel.link}
            busy={panel.busy}
            onOpenLink={panel.openLink}
            onCopy={panel.copyLink}
            onShare={panel.shareOnWhatsApp}
            onPoster={() => void panel.downloadPoster()}
            onCheck={() => void panel.checkNow()}
            onTurnOff={() => void panel.turnOff()}
          />
        )}
        {panel.view === 'off' && (
          <Button variant="primary" disabled={panel.busy} onClick={() => void panel.turnOn()}>
            Turn on online booking
          </Button>
        )}
        {panel.view === 'not-created' && (
          <div className="flex flex-col items-start gap-3">
            <p className="text-sm text-text-muted">
              Your booking link is created the first time this device is connected to the internet.
            </p>
            <Button variant="primary" disabled={panel.busy} onClick={() => void panel.turnOn()}>
              Create my booking page now
            </Button>
          </div>
        )}
      </Card>
      {panel.message && <p className="text-sm text-text-secondary">{panel.message}</p>}
      {panel.error && (
        <p role="alert" className="text-sm font-medium text-critical">
          {panel.error}
        </p>
      )}
    </div>
  );
}
