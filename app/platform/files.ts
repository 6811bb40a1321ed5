import { base64ToBytes } from './base64';
import { loadCommands } from './loadCommands';
import { platform } from './platform';

const REVOKE_AFTER_MS = 10_000;

async function saveOnDesktop(name: string, content: string): Promise<boolean> {
  const commands = await loadCommands();
  const path = await commands.chooseSavePath(name);
  if (path === null) return false;
  await commands.writeFile(path, base64ToBytes(content));
  return true;
}

/** Downloads the bytes through the web view (on the desktop, into the Downloads folder). */
export function downloadInBrowser(name: string, content: string, mimeType: string): boolean {
  const url = URL.createObjectURL(new Blob([base64ToBytes(content)], { type: mimeType }));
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

/** Saves a generated file where the user chooses; never fails, answers whether it was saved. */
export async function saveFile(name: string, content: string, mimeType: string): Promise<boolean> {
  try {
    return platform() === 'windows' ? await saveOnDesktop(name, content) : downloadInBrowser(name, content, mimeType);
  } catch (error) {
    console.warn('[save]', error);
    return false;
  }
}

/** Hands a generated file to the user (share sheet, or the save dialog on the desktop). */
export async function shareFile(name: string, content: string, mimeType: string, text: string): Promise<boolean> {
  if (platform() === 'windows') return saveFile(name, content, mimeType);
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
