// The online booking operations run in the core; these are the page's calls to them.
import { apiRequest, BAD_ANSWER_MESSAGE, type ApiRequestFlags, type ApiRequestOptions } from '../../../data/api';
import { raiseDataChanged } from '../../../data/events';
import { z } from '../../../data/rows/zod';

export const ONLINE_BOOKINGS_EVENT = 'salon:online-bookings';

export interface OnlineBookingsDetail {
  added: number;
}

/** What the core knows of the booking page; none is null. */
export interface BookingSyncStatus {
  enabled: boolean;
  turnedOff: boolean;
  publishedAt: string | null;
  lastPulledAt: string | null;
  url: string | null;
}

const text = z.string().nullable().catch(null);
const statusSchema = z.object({
  enabled: z.boolean().catch(false),
  turnedOff: z.boolean().catch(false),
  publishedAt: text,
  lastPulledAt: text,
  // An empty address is no link.
  url: text.transform((url) => (url === '' ? null : url)),
});

async function send(path: string, options: ApiRequestOptions, flags?: ApiRequestFlags): Promise<Record<string, unknown>> {
  let result;
  try {
    result = await apiRequest(path, options, flags);
  } catch {
    throw new Error(BAD_ANSWER_MESSAGE);
  }
  if (!result.ok) {
    const sentence = result.data.error;
    throw new Error(typeof sentence === 'string' && sentence !== '' ? sentence : `Request failed (${result.status})`);
  }
  return result.data;
}

const post = (path: string, body?: object, flags?: ApiRequestFlags) =>
  send(path, { method: 'POST', body: JSON.stringify(body ?? {}) }, flags);

function countOf(data: Record<string, unknown>): number {
  const added = data.added;
  return typeof added === 'number' && Number.isInteger(added) && added > 0 ? added : 0;
}

/** Every view of appointments reads them again; the second event is for whoever wants the count. */
export function announceAdded(added: number): void {
  if (added <= 0) return;
  raiseDataChanged('appointments');
  window.dispatchEvent(new CustomEvent<OnlineBookingsDetail>(ONLINE_BOOKINGS_EVENT, { detail: { added } }));
}

export async function getBookingSyncStatus(): Promise<BookingSyncStatus> {
  return statusSchema.parse(await send('/api/booking/status', {}));
}

/** Publishes the page with the switch given; answers the page address. */
export async function publishBookingPage(enabled = true): Promise<string> {
  const data = await post('/api/booking/publish', { enabled });
  return typeof data.url === 'string' ? data.url : '';
}

/** Brings the waiting requests home; answers how many appointments were added. */
export async function pullBookingRequests(): Promise<number> {
  const added = countOf(await post('/api/booking/pull'));
  announceAdded(added);
  return added;
}

/**
 * One background run: the core decides whether to publish and pull. A lapsed
 * session must not sign the page out from here, so its 401 is not announced.
 */
export async function runBookingSync(): Promise<number> {
  const added = countOf(await post('/api/booking/run', {}, { notifyUnauthorized: false }));
  announceAdded(added);
  return added;
}
