import { loadCommands } from '../platform/loadCommands';
import type { UpdateEntry } from './versionCheck';

export type UpdateErrorCode = 'failed' | 'unavailable';

export class UpdateError extends Error {
  readonly code: UpdateErrorCode;

  constructor(message: string, code: UpdateErrorCode) {
    super(message);
    this.name = 'UpdateError';
    this.code = code;
  }
}

/** A whole percentage, or null while the download's size is not known. */
export type UpdateProgress = (percent: number | null) => void;

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function field(data: unknown, name: string): unknown {
  return typeof data === 'object' && data !== null ? (data as Record<string, unknown>)[name] : undefined;
}

/**
 * Installs what the host's updater finds (the entry only says that something is offered), then
 * asks for a restart. Failures of the download, the install or the restart come as the host gave
 * them.
 */
export async function installUpdate(entry: UpdateEntry, onProgress: UpdateProgress = () => {}): Promise<void> {
  let found: { rid: number } | null;
  let commands: Awaited<ReturnType<typeof loadCommands>>;
  try {
    commands = await loadCommands();
    found = await commands.checkForHostUpdate();
  } catch (error) {
    throw new UpdateError(`Could not check for the update: ${failureText(error)}`, 'failed');
  }
  if (!found) {
    throw new UpdateError('The update is not ready yet. Try again in a few minutes.', 'unavailable');
  }

  let expected = 0;
  let received = 0;
  await commands.downloadAndInstall(found.rid, (message) => {
    const event = field(message, 'event');
    const data = field(message, 'data');
    if (event === 'Started') {
      const length = field(data, 'contentLength');
      expected = typeof length === 'number' ? length : 0;
    } else if (event === 'Progress') {
      const chunk = field(data, 'chunkLength');
      if (typeof chunk === 'number') received += chunk;
      onProgress(expected > 0 ? Math.min(100, Math.round((received * 100) / expected)) : null);
    } else if (event === 'Finished') {
      onProgress(100);
    }
  });
  await commands.restartApp();
}
