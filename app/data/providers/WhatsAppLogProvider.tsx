import { useMemo, type ReactNode } from 'react';
import { logEntryFor, type LoggedMessage, type OutgoingMessage } from '../../messaging/log';
import { decodeMessageIds, MESSAGE_IDS_PATH } from '../../messaging/messagesAnswers';
import { sendWhatsAppMessage } from '../../messaging/whatsapp';
import { eachLimited } from '../eachLimited';
import { decodeWhatsAppLogEntry, type WhatsAppLogEntry } from '../rows/whatsappLog';
import { readAnswer } from '../useFigures';
import { useTable } from '../useTable';
import { stateContext } from './context';

export type { OutgoingMessage };

/** What a clear left in the log: how many entries the store kept, and the first refusal's sentence. */
export interface ClearOutcome {
  failed: number;
  sentence?: string;
  /** The log's ids could not be read, so nothing was removed. */
  unread?: boolean;
}

// Deletes under way at once: a browser runs out of connections long before a big log ends.
const CLEAR_IN_FLIGHT = 4;

/** A hand-over and its entry, once the store has answered for the entry. */
export interface RecordedSend {
  sent: boolean;
  /** The hand-over's sentence. */
  sentence: string;
  /** The store's sentence when it refused the entry; null when the entry is stored. */
  logRefusal: string | null;
}

export interface WhatsAppLogValue {
  /** Hands the message to WhatsApp and logs the outcome; answers whether it was handed over. Never fails. */
  sendAndLog: (outgoing: OutgoingMessage) => Promise<boolean>;
  /** As `sendAndLog`, but answers only once the entry is stored or refused, and says which. */
  sendAndRecord: (outgoing: OutgoingMessage) => Promise<RecordedSend>;
  /** Hands an entry's message over again as a new entry; the old one stays as it was. */
  retry: (entry: WhatsAppLogEntry) => Promise<void>;
  /** Deletes every entry the core lists now, a few at a time; `onProgress` hears each one settle. */
  clearLog: (onProgress?: (settled: number, total: number) => void) => Promise<ClearOutcome>;
}

const [WhatsAppLogContext, useWhatsAppLog, useWhatsAppSending] = stateContext<WhatsAppLogValue>(
  'useWhatsAppLog',
  'WhatsAppLogProvider',
);
export { useWhatsAppLog, useWhatsAppSending };

export function WhatsAppLogProvider({ children }: { children: ReactNode }) {
  // Never asked for: the log page reads the core's window, so the list holds this session's entries.
  const { create, remove, current } = useTable<WhatsAppLogEntry>('whatsapp_log', { onDemand: true, decode: decodeWhatsAppLogEntry });
  const value = useMemo<WhatsAppLogValue>(() => {
    const sendAndLog = async (outgoing: LoggedMessage) => {
      const outcome = await sendWhatsAppMessage(outgoing.to, outgoing.message);
      // The list of this moment holds the entries not yet rendered, so a loop
      // of sends within one millisecond still gives each its own id.
      const entry = logEntryFor(outgoing, outcome, new Date(), (id) => current().some((e) => e.id === id));
      // The sending page is not told when the store refuses the entry.
      void create(entry);
      return outcome.ok;
    };
    const sendAndRecord = async (outgoing: OutgoingMessage): Promise<RecordedSend> => {
      const outcome = await sendWhatsAppMessage(outgoing.to, outgoing.message);
      const entry = logEntryFor(outgoing, outcome, new Date(), (id) => current().some((e) => e.id === id));
      let refusal = 'The message log could not be written.';
      const stored = await create(entry, (sentence) => {
        refusal = sentence;
      });
      return { sent: outcome.ok, sentence: outcome.message, logRefusal: stored ? null : refusal };
    };
    return {
      sendAndLog,
      sendAndRecord,
      retry: async (entry) => {
        await sendAndLog({ to: entry.mobile, customerName: entry.customerName, type: entry.type, message: entry.message });
      },
      // One removal per entry, oldest first.
      clearLog: async (onProgress) => {
        const ids = await readAnswer(MESSAGE_IDS_PATH, decodeMessageIds);
        if (ids === null) return { failed: 0, unread: true };
        const outcome: ClearOutcome = { failed: 0 };
        let settled = 0;
        await eachLimited(ids, CLEAR_IN_FLIGHT, async (id) => {
          await remove(id, (sentence) => {
            outcome.failed += 1;
            outcome.sentence ??= sentence;
          });
          settled += 1;
          onProgress?.(settled, ids.length);
        });
        return outcome;
      },
    };
  }, [create, remove, current]);
  return <WhatsAppLogContext.Provider value={value}>{children}</WhatsAppLogContext.Provider>;
}
