import { shareFile } from '../platform/files';
import { openExternal } from '../platform/openExternal';

export type WhatsAppMessageType =
  | 'appointment-confirmation'
  | 'appointment-reminder'
  | 'appointment-reschedule'
  | 'appointment-cancellation'
  | 'bill'
  | 'offer'
  | 'promotional';

export interface WhatsAppSendResult {
  ok: boolean;
  message: string;
  /** Set when a file could not be handed over: the caller falls back to a text message. */
  notConfigured?: true;
}

export const NO_NUMBER_MESSAGE = 'Enter a valid mobile number first.';
export const OPENED_MESSAGE = 'Opened WhatsApp with the message ready — tap Send in the chat.';
export const BLOCKED_MESSAGE = 'Pop-up blocked — allow pop-ups for this site, then try again.';
export const DOCUMENT_READY_MESSAGE = 'Choose WhatsApp and the customer to send the bill PDF.';
export const NO_SHARING_MESSAGE = 'Sharing is not available here.';

/** Digits only, with India's country code put before a bare ten-digit number. */
export function normaliseMobile(mobile: string): string {
  const digits = String(mobile ?? '').replace(/\D/g, '');
  return digits.length === 10 ? `91${digits}` : digits;
}

// encodeURIComponent throws on a lone surrogate, which pasted text can carry.
function wellFormed(text: string): string {
  return String(text ?? '').replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
}

export function whatsAppLink(number: string, text: string): string {
  return `https://wa.me/${number}?text=${encodeURIComponent(wellFormed(text))}`;
}

/** Opens the chat with the text ready to send; never fails. */
export async function sendWhatsAppMessage(mobile: string, text: string): Promise<WhatsAppSendResult> {
  const number = normaliseMobile(mobile);
  if (number === '') return { ok: false, message: NO_NUMBER_MESSAGE };
  const opened = openExternal(whatsAppLink(number, text));
  return opened ? { ok: true, message: OPENED_MESSAGE } : { ok: false, message: BLOCKED_MESSAGE };
}

/**
 * Hands the bill PDF to the user as a file to attach in the chat. The number
 * only has to be usable: the file is addressed to nobody.
 */
export async function sendWhatsAppDocument(
  mobile: string,
  fileName: string,
  caption: string,
  pdfBase64: string,
): Promise<WhatsAppSendResult> {
  if (normaliseMobile(mobile) === '') return { ok: false, message: NO_NUMBER_MESSAGE };
  const shared = await shareFile(fileName, pdfBase64, 'application/pdf', caption);
  if (shared) return { ok: true, message: DOCUMENT_READY_MESSAGE };
  return { ok: false, message: NO_SHARING_MESSAGE, notConfigured: true };
}
