import { useRef, useState } from 'react';
import type { OutgoingMessage, RecordedSend } from '../../data/providers/WhatsAppLogProvider';
import type { Offer } from '../../data/rows';
import { BLOCKED_MESSAGE } from '../../messaging/whatsapp';
import { confirmAction } from '../../shell/confirmAction';
import { broadcastQuestion, broadcastResult, offerMessage, type LastVisit } from './offers';

/** What the panel of a running broadcast shows. */
export interface BroadcastProgress {
  offerId: string;
  /** Chats handed over so far. */
  handed: number;
  total: number;
  /** A hand-over is running; Next and Stop wait for it. */
  busy: boolean;
  /** What went wrong with the last chat: its hand-over or its log entry. */
  problem: string | null;
}

interface Run {
  offerId: string;
  message: string;
  recipients: { to: string; customerName: string }[];
  handed: number;
  sent: number;
  failed: boolean;
  logsRefused: number;
}

function endText(run: Run, stopped: boolean): string {
  const text = broadcastResult(run.sent, run.recipients.length, run.failed, stopped);
  if (run.logsRefused === 0) return text;
  const entries = run.logsRefused === 1 ? '1 log entry' : `${run.logsRefused} log entries`;
  return `${text} ${entries} could not be written.`;
}

/**
 * A broadcast hands its chats to WhatsApp one at a time, each next one when the user asks
 * for it: a whole audience at once would open hundreds of windows. Each hand-over waits for
 * its log entry, so no entry is lost unseen.
 */
export function useOfferBroadcast(
  send: (outgoing: OutgoingMessage) => Promise<RecordedSend>,
  onEnd: (offerId: string, text: string) => void,
) {
  const [progress, setProgress] = useState<BroadcastProgress | null>(null);
  const run = useRef<Run | null>(null);
  const asking = useRef(false);
  const busy = useRef(false);
  // Asked for while a chat was being handed over: the run ends once that one has been.
  const stopAsked = useRef(false);

  const finish = (current: Run, stopped: boolean) => {
    run.current = null;
    setProgress(null);
    onEnd(current.offerId, endText(current, stopped));
  };

  const handOver = async () => {
    const current = run.current;
    const recipient = current?.recipients[current.handed];
    if (!current || !recipient || busy.current) return;
    busy.current = true;
    setProgress((shown) => shown && { ...shown, busy: true });
    let outcome: RecordedSend;
    try {
      outcome = await send({ ...recipient, type: 'offer', message: current.message });
    } catch {
      outcome = { sent: false, sentence: 'WhatsApp could not be opened.', logRefusal: null };
    }
    busy.current = false;
    if (!outcome.sent && outcome.sentence === BLOCKED_MESSAGE && !stopAsked.current) {
      // The browser let no window open (a question answered after its grace period): this
      // customer is not skipped, Next, a fresh click, opens the chat again.
      setProgress({
        offerId: current.offerId,
        handed: current.handed,
        total: current.recipients.length,
        busy: false,
        problem: `${recipient.customerName}: ${outcome.sentence}`,
      });
      return;
    }
    current.handed += 1;
    if (stopAsked.current) {
      stopAsked.current = false;
      if (outcome.sent) current.sent += 1;
      finish(current, true);
      return;
    }
    if (outcome.sent) current.sent += 1;
    else current.failed = true;
    if (outcome.logRefusal !== null) current.logsRefused += 1;
    const problems = [
      outcome.sent ? '' : `${recipient.customerName}: ${outcome.sentence}`,
      outcome.logRefusal === null ? '' : `Not logged: ${outcome.logRefusal}`,
    ].filter(Boolean);
    if (current.handed >= current.recipients.length) {
      finish(current, false);
      return;
    }
    setProgress({
      offerId: current.offerId,
      handed: current.handed,
      total: current.recipients.length,
      busy: false,
      problem: problems.length > 0 ? problems.join(' ') : null,
    });
  };

  /** Asks with the audience's count, then hands over the first chat. */
  const start = async (offer: Offer, numbers: readonly string[], table: ReadonlyMap<string, LastVisit>) => {
    if (run.current || asking.current || numbers.length === 0) return;
    asking.current = true;
    let yes: boolean;
    try {
      yes = await confirmAction(broadcastQuestion(offer.title, numbers.length));
    } finally {
      asking.current = false;
    }
    if (!yes || run.current) return;
    run.current = {
      offerId: offer.id,
      message: offerMessage(offer),
      recipients: numbers.map((to) => ({ to, customerName: table.get(to)?.name || to })),
      handed: 0,
      sent: 0,
      failed: false,
      logsRefused: 0,
    };
    setProgress({ offerId: offer.id, handed: 0, total: numbers.length, busy: true, problem: null });
    await handOver();
  };

  return {
    progress,
    start,
    next: () => void handOver(),
    stop: () => {
      if (run.current && !busy.current) finish(run.current, true);
    },
    /** The offer is going away: its running broadcast ends, now or after the chat being handed over. */
    stopOffer: (offerId: string) => {
      if (run.current?.offerId !== offerId) return;
      if (busy.current) stopAsked.current = true;
      else finish(run.current, true);
    },
  };
}
