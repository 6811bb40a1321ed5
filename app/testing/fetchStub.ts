// A stubbed fetch that records every request and answers it from a handler.
import { vi } from 'vitest';

export interface SentRequest {
  method: string;
  /** The path with its query, as the request layer sent it. */
  path: string;
  headers: Record<string, string>;
  body: unknown;
}

export type Reply = ({ status?: number; body: unknown } | { status?: number; text: string } | { status?: number; bytes: Uint8Array<ArrayBuffer> }) & {
  headers?: Record<string, string>;
};
export type Handler = (request: SentRequest) => Reply | Promise<Reply>;

export function stubFetch(handler: Handler): SentRequest[] {
  const sent: SentRequest[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: string, init: RequestInit = {}) => {
      const request: SentRequest = {
        method: init.method ?? 'GET',
        path: input,
        headers: { ...(init.headers as Record<string, string>) },
        body: init.body,
      };
      sent.push(request);
      const reply = await handler(request);
      const status = reply.status ?? 200;
      // A 304 carries no body.
      if ('bytes' in reply) return new Response(reply.bytes, { status, headers: reply.headers });
      const text = status === 304 ? null : 'text' in reply ? reply.text : JSON.stringify(reply.body);
      return new Response(text, { status, headers: reply.headers });
    }),
  );
  return sent;
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => {
    resolve = res;
  });
  return { promise, resolve };
}
