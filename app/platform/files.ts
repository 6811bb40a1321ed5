import { base64ToBytes } from './base64';
import { loadCommands } from './loadCommands';
import { platform } from './platform';

const REVOKE_AFTER_MS = 10_000;

/** Where a saved file went: the chosen path on the desktop; the browser keeps its own. */
export type SaveOutcome = { status: 'saved'; path: string | null } | { status: 'cancelled' } | { status: 'failed' };

async function saveOnDesktop(name: string, content: string, title?: string): Promise<SaveOutcome> {
  const commands = await loadCommands();
  const path = await commands.chooseSavePath(name, title);
  if (path === null) return { status: 'cancelled' };
  await commands.writeFile(path, base64ToBytes(content));
  return { status: 'saved', path };
}

/** Downloads the bytes through the web view (on the desktop, into the Downloads folder). */
export function downloadInBrowser(name: string, content: string, mimeType: string): boolean {
  return downloadBlob(name, new Blob([base64ToBytes(content)], { type: mimeType }));
}

/** Hands a file the page already holds to the browser's download, under `name`. */
export function downloadBlob(name: string, blob: Blob): boolean {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.rel = 'noopener';
  document.body.appendChild(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), REVOKE_AFTER_MS);
  return true;
}

/**
 * Saves a generated file where the user chooses, through the save dialog titled `title` on
 * the desktop; never fails, answers where the file went.
 */
export async function saveFileAt(name: string, content: string, mimeType: string, title?: string): Promise<SaveOutcome> {
  try {
    if (platform() === 'windows') return await saveOnDesktop(name, content, title);
    downloadInBrowser(name, content, mimeType);
    return { status: 'saved', path: null };
  } catch (error) {
    console.warn('[save]', error);
    return { status: 'failed' };
  }
}

/** Saves a generated file where the user chooses; never fails, answers whether it was saved. */
export async function saveFile(name: string, content: string, mimeType: string, title?: string): Promise<boolean> {
  return (await saveFileAt(name, content, mimeType, title)).status === 'saved';
}

/** Hands a generated file to the user (share sheet, or the save dialog on the desktop). */
export async function shareFile(name: string, content: string, mimeType: string, text: string, title?: string): Promise<boolean> {
  if (platform() === 'windows') return saveFile(name, content, mimeType, title);
  try {
    const file = new File([base64ToBytes(content)], name, { type: mimeType });
    const data: ShareData = { files: [file], title: name, text };
    if (typeof navigator.share !== 'function' || typeof navigator.canShare !== 'function' || !navigator.canShare(data)) {
      return false;
    }
    await navigator.share(data);
    return true;
  } catch (error) {
    // The user closing the share sheet is not a failure.
    if ((error as { name?: unknown } | null)?.name === 'AbortError') return true;
    console.warn('[share]', error);
    return false;
  }
}
