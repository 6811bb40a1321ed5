import { useMemo } from 'react';
import { decodeWhatsAppLogEntry } from '../data/rows/whatsappLog';
import { useListWindow, type ListWindowSource, type WindowPart } from '../data/useListWindow';
import { readRows } from '../data/storedWindow';
import { readAnswer } from '../data/useFigures';
import type { RowSource } from '../ui';
import type { WhatsAppLogEntry } from './log';
import { decodeMessagesAnswer, messagesWindowPath } from './messagesAnswers';

// The answer says nothing of the whole log but its count; this marks that one has come.
type Answered = true;

async function readMessages(_key: string, from: number, count: number): Promise<WindowPart<WhatsAppLogEntry, Answered> | null> {
  const answer = await readAnswer(messagesWindowPath(from, count), decodeMessagesAnswer);
  if (answer === null) return null;
  const { lines, stored } = readRows(answer.window, decodeWhatsAppLogEntry);
  return { total: answer.messages, extra: true, lines, stored };
}

const MESSAGES: ListWindowSource<WhatsAppLogEntry, WhatsAppLogEntry, Answered> = {
  read: readMessages,
  rowOf: (entry) => entry,
  withRow: (_, entry) => entry,
};
const TABLES = ['whatsapp_log'];
// As the log table itself: read again on focus, visibility and writes, never on a timer.
const NO_POLL = 0;

export interface WhatsAppLogWindow {
  /** Every entry, newest first, read a part at a time. */
  rows: RowSource<WhatsAppLogEntry>;
  /** The core has answered, so that `rows.count` is the log's. */
  answered: boolean;
}

/** The log in the core's order, read a block at a time as it comes near the view. */
export function useWhatsAppLogWindow(): WhatsAppLogWindow {
  const list = useListWindow(MESSAGES, { key: '', tables: TABLES, pollMs: NO_POLL });
  const { total, lineAt, want } = list;
  const rows = useMemo(() => ({ count: total, rowAt: lineAt, want }), [total, lineAt, want]);
  return { rows, answered: list.extra !== null };
}
