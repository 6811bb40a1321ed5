import { useState } from 'react';
import { useWhatsAppLog } from '../data/providers/WhatsAppLogProvider';
import { removeWindowedRow } from '../data/windowWrites';
import { confirmAction } from '../shell/confirmAction';
import { useToast } from '../ui';
import type { WhatsAppLogEntry } from './log';
import { useWhatsAppLogWindow } from './useWhatsAppLogWindow';

export const REMOVE_QUESTION = 'Remove this message from the log?';
export const CLEAR_QUESTION = 'Clear the entire WhatsApp log? This cannot be undone.';
export const CLEAR_UNREAD = 'Could not read the WhatsApp log. Check the connection and try again — nothing was removed.';

export interface ClearProgress {
  settled: number;
  total: number;
}

const count = (n: number) => n.toLocaleString('en-IN');

/** The line shown when a clear left entries behind. */
export function clearFailureText(failed: number, sentence: string | undefined): string {
  const what = failed === 1 ? '1 message could not be removed.' : `${count(failed)} messages could not be removed.`;
  return sentence ? `${what} ${sentence}` : what;
}

export const clearProgressText = ({ settled, total }: ClearProgress) => `Removing ${count(settled)} of ${count(total)}…`;

export function useWhatsAppLogPage() {
  // The entries come from the core a window at a time; the whole table is never read.
  const { retry, clearLog } = useWhatsAppLog();
  const { rows, answered } = useWhatsAppLogWindow();
  const toast = useToast();
  const [clearing, setClearing] = useState<ClearProgress | null>(null);
  const [clearFailure, setClearFailure] = useState<string | null>(null);
  // One retry is marked at a time: a second one moves the mark, and either ending clears it.
  const [retryingId, setRetryingId] = useState<string | null>(null);

  const retryEntry = async (entry: WhatsAppLogEntry) => {
    setRetryingId(entry.id);
    try {
      await retry(entry);
    } finally {
      setRetryingId(null);
    }
  };
  const removeEntry = async (entry: WhatsAppLogEntry) => {
    if (!(await confirmAction(REMOVE_QUESTION))) return;
    const message = await removeWindowedRow('whatsapp_log', entry.id);
    if (message !== undefined) toast.refused(message);
  };
  const clearAll = async () => {
    if (clearing || !(await confirmAction(CLEAR_QUESTION))) return;
    setClearFailure(null);
    setClearing({ settled: 0, total: rows.count });
    const outcome = await clearLog((settled, total) => setClearing({ settled, total }));
    setClearing(null);
    if (outcome.unread) setClearFailure(CLEAR_UNREAD);
    else if (outcome.failed > 0) setClearFailure(clearFailureText(outcome.failed, outcome.sentence));
  };

  return { log: rows, answered, retryingId, retryEntry, removeEntry, clearAll, clearing, clearFailure };
}
