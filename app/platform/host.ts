// The bridge the desktop host puts into the page before any of its scripts run.

/** A channel registered with the bridge; passed among a command's arguments. */
export interface HostChannel {
  readonly id: number;
}

export interface HostInvokeOptions {
  /** Sent as request headers; used by the file write for `path` and `options`. */
  headers?: Record<string, string>;
}

/**
 * Arguments travel as JSON, except raw file bytes, which travel as the body
 * ("application/octet-stream"). Never a Blob or File: WebKit's scheme handler
 * cannot take one.
 */
export type HostArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface VelmoraHost {
  invoke(command: string, args?: HostArgs, options?: HostInvokeOptions): Promise<unknown>;
  /** Registers a handler for numbered host messages, delivered in order until the end mark. */
  channel(onMessage: (message: unknown) => void): HostChannel;
}

declare global {
  interface Window {
    __VELMORA_HOST__?: VelmoraHost;
    /** The update manifest entry this host installs from, such as "linux-x86_64"; set by its updater. */
    __VELMORA_UPDATE_PLATFORM__?: string;
  }
}

export function getHost(): VelmoraHost | undefined {
  return typeof window === 'undefined' ? undefined : window.__VELMORA_HOST__;
}

/** The key of the version manifest's entry that the host's updater installs from. */
export function updatePlatformKey(): string {
  const key = typeof window === 'undefined' ? undefined : window.__VELMORA_UPDATE_PLATFORM__;
  return typeof key === 'string' && key !== '' ? key : 'windows';
}
