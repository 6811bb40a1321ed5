// A desktop host for tests: answers the updater's commands as a test arranges them.
import type { HostArgs, HostInvokeOptions } from '../platform/host';

type Invoke = (command: string, args?: HostArgs, options?: HostInvokeOptions) => Promise<unknown>;

export interface FakeUpdaterHost {
  invoke: ReturnType<typeof vi.fn<Invoke>>;
  /** Sends a message on the channel of the running download. */
  emit(message: unknown): void;
  /** Ends the running download command. */
  finishDownload(failure?: unknown): void;
}

export function installFakeHost(check: () => Promise<unknown>): FakeUpdaterHost {
  let onMessage: (message: unknown) => void = () => {};
  let settle: ((failure?: unknown) => void) | undefined;
  const invoke = vi.fn<Invoke>((command) => {
    if (command === 'plugin:updater|check') return check();
    if (command === 'plugin:updater|download_and_install') {
      return new Promise((resolve, reject) => {
        settle = (failure) => (failure === undefined ? resolve(undefined) : reject(failure));
      });
    }
    return Promise.resolve(undefined);
  });
  window.__VELMORA_HOST__ = {
    invoke,
    channel: (handler) => {
      onMessage = handler;
      return { id: 1 };
    },
  };
  return {
    invoke,
    emit: (message) => onMessage(message),
    finishDownload: (failure) => settle?.(failure),
  };
}

/** Serves "version.json" with this body. */
export function serveVersionJson(body: unknown, status = 200) {
  const fetchMock = vi.fn(async () => new Response(JSON.stringify(body), { status }));
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}
