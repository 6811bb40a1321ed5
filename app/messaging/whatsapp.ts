import { saveFileAt, shareFile } from '../platform/files';
import { openExternalAndWait } from '../platform/openExternal';
import { platform } from '../platform/platform';

export interface WhatsAppSendResult {
  ok: boolean;
  message: string;
  /** Set when a file could not be handed over: the caller falls back to a text message. */
  notConfigured?: true;
  /**
   * On the desktop, where the file was saved: WhatsApp has not been opened yet, so the caller
   * still has to open the chat before anything counts as sent.
   */
  savedAt?: string;
  /** On the desktop, the user closed the save dialog. A failed write sets neither this nor `notConfigured`. */
  cancelled?: true;
}

export const BILL_PDF_DIALOG_TITLE = 'Save bill PDF';

export const NO_NUMBER_MESSAGE = 'Enter a valid mobile number first.';
export const OPENED_MESSAGE = 'Opened WhatsApp with the message ready — tap Send in the chat.';
export const BLOCKED_MESSAGE = 'Pop-up blocked — allow pop-ups for this site, then try again.';
export const NOT_OPENED_MESSAGE = 'WhatsApp could not be opened: no program on this computer opens its links.';
export const DOCUMENT_READY_MESSAGE = 'Choose WhatsApp and the customer to send the bill PDF.';
export const NO_SHARING_MESSAGE = 'Sharing is not available here.';
export const PDF_NOT_SAVED_MESSAGE = 'Could not save the bill PDF on this device.';

export const WHATSAPP_CHAT_HOST = 'https://wa.me';

/** Digits only, with India's country code put before a bare ten-digit number. */
export function toWhatsAppNumber(mobile: string | null | undefined): string {
  const digits = String(mobile ?? '').replace(/[^0-9]/g, '');
  return digits.length === 10 ? `91${digits}` : digits;
}

/**
 * The text with every lone surrogate (a message cut inside an emoji) replaced
 * by U+FFFD: encodeURIComponent throws on one, and a hand-over must not fail.
 */
export function wellFormedText(text: string): string {
  return String(text ?? '').replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
}

/** The click-to-chat link; without a number the user picks the chat in WhatsApp. */
export function whatsAppLink(number: string, text: string): string {
  return `${WHATSAPP_CHAT_HOST}/${number}?text=${encodeURIComponent(wellFormedText(text))}`;
}

/** Opens the chat for an already normalised number; sent only once something opened it. */
export async function openWhatsAppChat(number: string, text: string): Promise<WhatsAppSendResult> {
  if (await openExternalAndWait(whatsAppLink(number, text))) return { ok: true, message: OPENED_MESSAGE };
  return { ok: false, message: platform() === 'windows' ? NOT_OPENED_MESSAGE : BLOCKED_MESSAGE };
}

/** Opens the chat with the text ready to send; never fails. */
export async function sendWhatsAppMessage(mobile: string, text: string): Promise<WhatsAppSendResult> {
  const number = toWhatsAppNumber(mobile);
  if (number === '') return { ok: false, message: NO_NUMBER_MESSAGE };
  return openWhatsAppChat(number, text);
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
  if (toWhatsAppNumber(mobile) === '') return { ok: false, message: NO_NUMBER_MESSAGE };
  if (platform() === 'windows') {
    // A saved file reaches nobody by itself: the caller opens the chat next.
    const saved = await saveFileAt(fileName, pdfBase64, 'application/pdf', BILL_PDF_DIALOG_TITLE);
    if (saved.status === 'saved') return { ok: true, message: DOCUMENT_READY_MESSAGE, savedAt: saved.path ?? fileName };
    if (saved.status === 'cancelled') return { ok: false, message: NO_SHARING_MESSAGE, notConfigured: true, cancelled: true };
    // A write that failed is told as it is; offering the file again would fail the same way.
    return { ok: false, message: PDF_NOT_SAVED_MESSAGE };
  }
  const shared = await shareFile(fileName, pdfBase64, 'application/pdf', caption);
  if (shared) return { ok: true, message: DOCUMENT_READY_MESSAGE };
  return { ok: false, message: NO_SHARING_MESSAGE, notConfigured: true };
}
