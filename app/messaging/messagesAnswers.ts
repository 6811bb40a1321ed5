// The WhatsApp log as the core answers it, a window of the list newest first and every id of it,
// so that the log page reads no whole table.
import { isFields, isText, numbersOf } from '../data/answerFields';
import { storedWindowOf, type StoredLine } from '../data/storedWindow';

export interface MessagesAnswer {
  /** Every entry of the log. */
  messages: number;
  from: number;
  window: StoredLine[];
}

export function decodeMessagesAnswer(value: unknown): MessagesAnswer | null {
  if (!isFields(value)) return null;
  const numbers = numbersOf(value, ['messages', 'from'] as const);
  const window = storedWindowOf(value.window);
  if (numbers === null || window === null) return null;
  return { ...numbers, window };
}

/** Every id of the log, oldest first; null for an answer of any other shape. */
export function decodeMessageIds(value: unknown): string[] | null {
  if (!isFields(value) || !Array.isArray(value.ids)) return null;
  const ids: unknown[] = value.ids;
  return ids.every(isText) ? ids : null;
}

export const messagesWindowPath = (from: number, count: number) => `/api/figures/messages?from=${from}&count=${count}`;
export const MESSAGE_IDS_PATH = '/api/figures/message-ids';
