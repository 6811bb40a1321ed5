// Test double for the local API: a stubbed fetch that records what was sent and
// an in-memory table server with hooks to refuse or hold single requests.
import { vi } from 'vitest';
import type { Row } from './dataApi';

export interface SentRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: unknown;
}

export type Reply = ({ status?: number; body: unknown } | { status?: number; text: string }) & {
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

const SINGLETONS = new Set(['settings', 'shop_status', 'permissions']);

type Override = (request: SentRequest) => Reply | Promise<Reply> | undefined;

/** Answers the data routes from memory, like the core does for a signed-in owner. */
export function tableServer(seed: Record<string, Row[]> = {}) {
  const tables = new Map<string, Row[]>(Object.entries(seed).map(([name, rows]) => [name, [...rows]]));
  const singletons = new Map<string, object>();
  const overrides: Override[] = [];

  const answer = (request: SentRequest): Reply => {
    const url = new URL(request.path, 'http://app.test');
    const table = url.pathname.replace('/api/data/', '');
    const rows = tables.get(table) ?? [];
    const body = typeof request.body === 'string' ? (JSON.parse(request.body) as Row) : undefined;
    if (SINGLETONS.has(table)) {
      if (request.method === 'GET') return { body: { row: singletons.get(table) ?? {} } };
      singletons.set(table, body ?? {});
      return { body: { row: body } };
    }
    switch (request.method) {
      case 'GET':
        return { body: { rows } };
      case 'POST':
        if (!body || rows.some((r) => r.id === body.id)) {
          return { status: 409, body: { error: 'A row with that id already exists.' } };
        }
        tables.set(table, [...rows, body]);
        return { body: { row: body } };
      case 'PUT':
        tables.set(
          table,
          rows.map((r) => (r.id === body?.id ? body : r)),
        );
        return { body: { row: body } };
      case 'DELETE':
        tables.set(
          table,
          rows.filter((r) => r.id !== url.searchParams.get('id')),
        );
        return { body: { ok: true } };
      default:
        return { status: 404, body: { error: 'Not found.' } };
    }
  };

  const sent = stubFetch((request) => {
    for (const override of overrides) {
      const reply = override(request);
      if (reply) return reply;
    }
    return answer(request);
  });

  return {
    sent,
    tables,
    singletons,
    /** Consulted before the tables; answer undefined to let a request through. */
    override(fn: Override) {
      overrides.push(fn);
    },
    /** The next request matching `method` waits until the returned function is called. */
    hold(method: string): (reply?: Reply) => void {
      const gate = deferred<Reply | undefined>();
      let used = false;
      overrides.push((request) => {
        if (used || request.method !== method) return undefined;
        used = true;
        // A held read answers the store as it was when the read arrived.
        const seen = request.method === 'GET' ? answer(request) : undefined;
        return gate.promise.then((reply) => reply ?? seen ?? answer(request));
      });
      return (reply) => gate.resolve(reply);
    },
    refuse(method: string, status: number, error: string) {
      let used = false;
      overrides.push((request) => {
        if (used || request.method !== method) return undefined;
        used = true;
        return { status, body: { error } };
      });
    },
  };
}
