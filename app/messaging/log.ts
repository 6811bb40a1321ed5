// The message log: what one hand-over leaves behind, and the names the log page shows.
import type { WhatsAppLogEntry } from '../data/rows/whatsappLog';
import { wellFormedText, type WhatsAppSendResult } from './whatsapp';

export type WhatsAppMessageType =
  | 'appointment-confirmation'
  | 'appointment-reminder'
  | 'appointment-cancellation'
  | 'appointment-reschedule'
  | 'bill'
  | 'offer'
  | 'promotional';

// The decoder's statuses, so the entry this module writes is the entry the log reads.
export type WhatsAppSendStatus = NonNullable<WhatsAppLogEntry['status']>;

export const WHATSAPP_TYPE_LABELS: Record<WhatsAppMessageType, string> = {
  'appointment-confirmation': 'Appointment Confirmation',
  'appointment-reminder': 'Reminder',
  'appointment-cancellation': 'Cancellation',
  'appointment-reschedule': 'Reschedule',
  bill: 'Bill',
  offer: 'Offer',
  promotional: 'Promotional',
};

/** The label of a stored type; a type from an old list that is none of ours has none. */
export function whatsAppTypeLabel(type: unknown): string {
  return typeof type === 'string' && Object.hasOwn(WHATSAPP_TYPE_LABELS, type)
    ? WHATSAPP_TYPE_LABELS[type as WhatsAppMessageType]
    : '';
}

export type { WhatsAppLogEntry };

/** What a page asks `sendAndLog` to hand over. */
export interface OutgoingMessage {
  to: string;
  customerName: string;
  type: WhatsAppMessageType;
  message: string;
}

/**
 * "wa-" and the time in milliseconds; a second entry of the same millisecond
 * (the offer broadcast sends in one loop) gets "-1", "-2"... after it, so the
 * id still begins with its own creation time.
 */
export function newLogId(nowMs: number, isTaken: (id: string) => boolean): string {
  const base = `wa-${nowMs}`;
  if (!isTaken(base)) return base;
  let n = 1;
  while (isTaken(`${base}-${n}`)) n += 1;
  return `${base}-${n}`;
}

/** A retry hands over again what an entry holds, its stored type included. */
export type LoggedMessage = Omit<OutgoingMessage, 'type'> & { type: string };

/** The entry that records one hand-over, written once and never changed. */
export function logEntryFor(
  outgoing: LoggedMessage,
  outcome: WhatsAppSendResult,
  now: Date,
  isTaken: (id: string) => boolean,
): WhatsAppLogEntry & { status: WhatsAppSendStatus } {
  return {
    id: newLogId(now.getTime(), isTaken),
    customerName: outgoing.customerName,
    mobile: outgoing.to,
    type: outgoing.type,
    // The text as the link carried it.
    message: wellFormedText(outgoing.message),
    date: now.toISOString(),
    status: outcome.ok ? 'sent' : 'failed',
    statusDetail: outcome.message,
  };
}
