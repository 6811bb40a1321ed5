import { useMemo, type ReactNode } from 'react';
import { sendWhatsAppMessage, type WhatsAppMessageType } from '../../messaging/whatsapp';
import { withNewId } from '../ids';
import type { WhatsAppLogEntry } from '../rows';
import { decodeWhatsAppLogEntry } from '../rows/whatsappLog';
import { useTable } from '../useTable';
import { stateContext } from './context';

export interface OutgoingMessage {
  to: string;
  customerName: string;
  type: WhatsAppMessageType;
  message: string;
}

export interface WhatsAppLogValue {
  /** Newest first. */
  log: WhatsAppLogEntry[];
  /** Hands the message to WhatsApp and logs the outcome; answers whether it was handed over. */
  sendAndLog: (outgoing: OutgoingMessage) => Promise<boolean>;
  retry: (id: string) => Promise<void>;
  deleteEntry: (id: string) => void;
  clearLog: () => void;
}

const [WhatsAppLogContext, useWhatsAppLog] = stateContext<WhatsAppLogValue>('useWhatsAppLog', 'WhatsAppLogProvider');
export { useWhatsAppLog };

export function WhatsAppLogProvider({ children }: { children: ReactNode }) {
  const { items, create, remove, current } = useTable<WhatsAppLogEntry>('whatsapp_log', { decode: decodeWhatsAppLogEntry });
  const value = useMemo<WhatsAppLogValue>(() => {
    const sendAndLog = async ({ to, customerName, type, message }: OutgoingMessage) => {
      const outcome = await sendWhatsAppMessage(to, message);
      const entry = {
        customerName,
        mobile: to,
        type,
        message,
        date: new Date().toISOString(),
        status: outcome.ok ? ('sent' as const) : ('failed' as const),
        statusDetail: outcome.message,
      };
      void create(withNewId<WhatsAppLogEntry>('wa', entry, current));
      return outcome.ok;
    };
    return {
      log: [...items].reverse(),
      sendAndLog,
      retry: async (id) => {
        const entry = current().find((e) => e.id === id);
        if (!entry) return;
        await sendAndLog({ to: entry.mobile, customerName: entry.customerName, type: entry.type, message: entry.message });
      },
      deleteEntry: (id) => void remove(id),
      clearLog: () => {
        for (const entry of current()) void remove(entry.id);
      },
    };
  }, [items, create, remove, current]);
  return <WhatsAppLogContext.Provider value={value}>{children}</WhatsAppLogContext.Provider>;
}
