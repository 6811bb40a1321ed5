import { currentToken } from '../../../data/session';
import { runBookingSync } from './bookingSync';

export const BOOKING_SYNC_INTERVAL_MS = 300_000;

let started = false;

/**
 * Starts the background sync of this page load: a run at once and one every five
 * minutes until the page reloads. A tick is skipped while the last run is still
 * under way, and while nobody is signed in (the core would only refuse it).
 * Failures are swallowed: the next tick simply tries again.
 */
export function startBookingSync(run: () => Promise<unknown> = runBookingSync): void {
  if (started) return;
  started = true;
  let running = false;
  const tick = () => {
    if (running || currentToken() === null) return;
    running = true;
    run()
      .catch(() => undefined)
      .finally(() => {
        running = false;
      });
  };
  tick();
  window.setInterval(tick, BOOKING_SYNC_INTERVAL_MS);
}
