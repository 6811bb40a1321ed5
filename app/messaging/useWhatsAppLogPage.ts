import { useState } from 'react';
import { useWhatsAppLog } from '../data/providers/WhatsAppLogProvider';
import { confirmAction } from '../shell/confirmAction';
import { useToast } from '../ui';
import type { WhatsAppLogEntry } from './log';

export const REMOVE_QUESTION = 'Remove this message from the log?';
export const CLEAR_QUESTION = 'Clear the entire WhatsApp log? This cannot be undone.';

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
  const { log, retry, deleteEntry, clearLog } = useWhatsAppLog();
  const toast = useToast();
  const [clearing, setClearing] = useState<ClearProgress | null>(null);
  const [clearFailure, setClearFailure] = useState<string | null>(null);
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
    if (await confirmAction(REMOVE_QUESTION)) await deleteEntry(entry.id, toast.refused);
  };
  const clearAll = async () => {
    if (clearing || !(await confirmAction(CLEAR_QUESTION))) return;
    setClearFailure(null);
    setClearing({ settled: 0, total: log.length });
    const outcome = await clearLog((settled, total) => setClearing({ settled, total }));
    setClearing(null);
    if (outcome.failed > 0) setClearFailure(clearFailureText(outcome.failed, outcome.sentence));
  };

  return { log, retryingId, retryEntry, removeEntry, clearAll, clearing, clearFailure };
}
