import { useState } from 'react';
import { useWhatsAppLog } from '../data/providers/WhatsAppLogProvider';
import { confirmAction } from '../shell/confirmAction';
import type { WhatsAppLogEntry } from './log';

export const REMOVE_QUESTION = 'Remove this message from the log?';
export const CLEAR_QUESTION = 'Clear the entire WhatsApp log? This cannot be undone.';

export function useWhatsAppLogPage() {
  const { log, retry, deleteEntry, clearLog } = useWhatsAppLog();
  // One retry is marked at a time: a second one moves the mark, and either ending clears it.
  const [retryingId, setRetryingId] = useState<string | null>(null);

  const retryEntry = async (entry: WhatsAppLogEntry) => {
    setRetryingId(entry.id);
    try {
      await retry(entry.id);
    } finally {
      setRetryingId(null);
    }
  };
  const removeEntry = async (entry: WhatsAppLogEntry) => {
    if (await confirmAction(REMOVE_QUESTION)) deleteEntry(entry.id);
  };
  const clearAll = async () => {
    if (await confirmAction(CLEAR_QUESTION)) clearLog();
  };

  return { log, retryingId, retryEntry, removeEntry, clearAll };
}
