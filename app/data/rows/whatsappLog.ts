import type { WhatsAppMessageType } from '../../messaging/log';
import { oneOfOr, rowDecoder, text, type RowOf } from './fields';

export const WHATSAPP_MESSAGE_TYPES = [
  'appointment-confirmation',
  'appointment-reminder',
  'appointment-reschedule',
  'appointment-cancellation',
  'bill',
  'offer',
  'promotional',
] as const satisfies readonly WhatsAppMessageType[];

const fields = {
  customerName: text,
  mobile: text,
  type: oneOfOr(WHATSAPP_MESSAGE_TYPES, 'promotional'),
  message: text,
  date: text,
  status: oneOfOr(['sent', 'failed'], 'failed'),
  statusDetail: text,
};

export type WhatsAppLogEntry = RowOf<typeof fields>;
export const decodeWhatsAppLogEntry = rowDecoder(fields);
