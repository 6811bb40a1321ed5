// Native commands of the desktop host. Loaded on first use (see loadCommands).
import { getHost, type HostArgs, type HostInvokeOptions } from './host';

function invoke(command: string, args?: HostArgs, options?: HostInvokeOptions): Promise<unknown> {
  const host = getHost();
  if (!host) return Promise.reject(new Error('The desktop host is not available.'));
  return host.invoke(command, args, options);
}

function textOrNull(answer: unknown): string | null {
  return typeof answer === 'string' && answer !== '' ? answer : null;
}

export async function openUrl(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url });
}

/** The path chosen in the save dialog titled `title`, or null when the user cancelled. */
export async function chooseSavePath(defaultPath: string, title?: string): Promise<string | null> {
  return textOrNull(await invoke('plugin:dialog|save', { options: { defaultPath, title } }));
}

/** The folder chosen in the folder dialog, or null when the user cancelled. */
export async function chooseFolder(title: string): Promise<string | null> {
  return textOrNull(await invoke('plugin:dialog|open', { options: { directory: true, title } }));
}

/** One choice of the open dialog's type list; "*" among the extensions stands for every file. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

/** The file chosen in the open dialog, or null when the user cancelled. */
export async function chooseOpenPath(title: string, filters?: FileFilter[]): Promise<string | null> {
  return textOrNull(await invoke('plugin:dialog|open', { options: filters ? { title, filters } : { title } }));
}

/** Creates the file, or replaces its content, with exactly these bytes. */
export async function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  await invoke('plugin:fs|write_file', bytes, {
    headers: { path: encodeURIComponent(path), options: 'undefined' },
  });
}

/** The update found by the host's updater, or null when there is none. */
export async function checkForHostUpdate(): Promise<{ rid: number } & Record<string, unknown> | null> {
  const answer = await invoke('plugin:updater|check');
  return typeof answer === 'object' && answer !== null ? (answer as { rid: number } & Record<string, unknown>) : null;
}

export async function downloadAndInstall(rid: number, onEvent: (event: unknown) => void): Promise<void> {
  const host = getHost();
  if (!host) throw new Error('The desktop host is not available.');
  await invoke('plugin:updater|download_and_install', { onEvent: host.channel(onEvent), rid });
}

export async function restartApp(): Promise<void> {
  await invoke('plugin:process|restart');
}
