import { loadCommands } from './loadCommands';
import { platform } from './platform';

// A window opened with "noopener" is never handed back (the answer is always
// null), so a blocked pop-up could not be told from an opened one. Instead an
// empty window is opened, cut off from this page, and navigated from inside
// itself by a no-referrer link.
function openInBrowser(url: string): boolean {
  const opened = window.open('', '_blank');
  if (!opened) return false;
  try {
    opened.opener = null;
    const link = opened.document.createElement('a');
    link.href = url;
    link.rel = 'noopener noreferrer';
    opened.document.body.appendChild(link);
    link.click();
    return true;
  } catch {
    try {
      opened.location.replace(url);
      return true;
    } catch {
      opened.close();
      return false;
    }
  }
}

/**
 * Hands the URL over and answers once it is known whether anything took it: on the desktop,
 * whether a program on the computer opened it; in a browser, whether the new window was allowed
 * (decided at once, inside the click that asked for it).
 */
export async function openExternalAndWait(url: string): Promise<boolean> {
  if (platform() !== 'windows') return openExternal(url);
  try {
    await (await loadCommands()).openUrl(url);
    return true;
  } catch {
    return false;
  }
}

/** Hands the URL to the system browser; answers at once whether it was handed over. */
export function openExternal(url: string): boolean {
  if (platform() === 'windows') {
    loadCommands()
      .then((commands) => commands.openUrl(url))
      .catch(() => {
        window.open(url, '_blank');
      });
    return true;
  }
  try {
    return openInBrowser(url);
  } catch {
    return false;
  }
}
