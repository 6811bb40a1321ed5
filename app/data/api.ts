import { UNAUTHORIZED_EVENT } from './events';
import { clearStoredSession, currentToken, isStoredSession, storeSession } from './session';

export type DataMode = 'device';
export const DATA_MODE: DataMode = 'device';

export function getDataMode(): DataMode {
  return DATA_MODE;
}

export interface ApiRequestOptions {
  method?: string;
  /** JSON text, passed on as it is; or a file's bytes, sent as they are. */
  body?: string | Blob;
  /** Accepted for callers' convenience; the local API reads none of them. */
  headers?: Record<string, string>;
}

export interface ApiRequestFlags {
  notifyUnauthorized?: boolean;
}

export interface ApiErrorBody {
  error?: string;
  code?: string;
}

export type ApiResult<T = Record<string, unknown>> =
  | { ok: true; status: number; data: T }
  | { ok: false; status: number; data: ApiErrorBody };

// Said when the answer did not come from the local API (no JSON object).
export const BAD_ANSWER_MESSAGE = 'Could not read or save data on this device.';

type Json = Record<string, unknown>;

function routeSegments(path: string): string[] {
  return (path.split(/[?#]/, 1)[0] ?? '').split('/').filter((piece) => piece !== '');
}

function isAuthAction(segments: string[], action: string): boolean {
  return segments[0] === 'api' && segments[1] === 'auth' && segments[2] === action;
}

// The last answer of each table read with its ETag, so that an unchanged table is not sent
// again: the core answers 304 and the page gets the same rows as before.
interface KeptAnswer {
  etag: string;
  data: Json;
}
const keptAnswers = new Map<string, KeptAnswer>();

function isTableRead(method: string, segments: string[]): boolean {
  return method === 'GET' && segments[0] === 'api' && segments[1] === 'data' && segments.length >= 3;
}

// A fresh payload and fresh lists on every answer, so that a caller that changes what it got
// does not change what is kept.
function copyOf(data: Json): Json {
  const copy: Json = {};
  for (const [key, value] of Object.entries(data)) copy[key] = Array.isArray(value) ? [...(value as unknown[])] : value;
  return copy;
}

// The marker the core answers only to, and the session's token when there is one.
function markedHeaders(token: string | null, accept: string): Record<string, string> {
  const headers: Record<string, string> = { 'X-Velmora-Api': '1', Accept: accept };
  if (token !== null) headers.Authorization = `Bearer ${token}`;
  return headers;
}

function parseObject(text: string): Json | undefined {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Json) : undefined;
  } catch {
    return undefined;
  }
}

interface Exchange<T> {
  result: ApiResult<T>;
  /** The answer was 304 to the tag the caller held. */
  unchanged: boolean;
  etag: string | null;
}

// One request and its answer; `held` is the If-None-Match tag, if any.
async function exchange<T>(path: string, options: ApiRequestOptions, flags: ApiRequestFlags, held?: string): Promise<Exchange<T>> {
  // A path such as "//host/..." would leave the page's origin.
  if (!path.startsWith('/api/')) throw new Error(`Not an API path: ${path}`);
  const method = (options.method ?? 'GET').toUpperCase();
  const segments = routeSegments(path);
  const token = currentToken();
  const signsIn = method === 'POST' && (isAuthAction(segments, 'login') || isAuthAction(segments, 'setup'));
  // Dropped before the request leaves, so nothing sent afterwards carries it;
  // the sign-out itself still names it so that the core can revoke it.
  if (method === 'POST' && isAuthAction(segments, 'logout')) clearStoredSession();
  // Another account's answers are not kept across a sign-out or sign-in.
  if (method === 'POST' && (signsIn || isAuthAction(segments, 'logout'))) keptAnswers.clear();

  const headers = markedHeaders(token, 'application/json');
  if (held !== undefined) headers['If-None-Match'] = held;
  const sendsBody = options.body !== undefined && method !== 'GET' && method !== 'HEAD';
  if (sendsBody) headers['Content-Type'] = typeof options.body === 'string' ? 'application/json' : 'application/octet-stream';

  const response = await fetch(path, {
    method,
    headers,
    body: sendsBody ? options.body : undefined,
    cache: 'no-store',
    credentials: 'same-origin',
  });
  const status = response.status;
  const etag = response.headers.get('ETag');
  if (status === 304 && held !== undefined) return { result: { ok: true, status: 200, data: {} as T }, unchanged: true, etag };
  const data = parseObject(await response.text());

  if (data === undefined) {
    const result: ApiResult<T> = { ok: false, status: status >= 200 && status <= 299 ? 502 : status, data: { error: BAD_ANSWER_MESSAGE } };
    return { result, unchanged: false, etag };
  }

  // A 401 that answers a token which has since been replaced or dropped says
  // nothing about the session shown now.
  if (status === 401 && flags.notifyUnauthorized !== false && token === currentToken()) {
    window.dispatchEvent(new Event(UNAUTHORIZED_EVENT));
  }

  if (status < 200 || status > 299) return { result: { ok: false, status, data: data as ApiErrorBody }, unchanged: false, etag };

  if (signsIn) {
    const { session, ...rest } = data;
    // Stored before the caller sees the answer, so the first signed-in reads carry it.
    if (isStoredSession(session)) storeSession(session);
    return { result: { ok: true, status, data: rest as T }, unchanged: false, etag };
  }
  return { result: { ok: true, status, data: data as T }, unchanged: false, etag };
}

/**
 * Sends one request to the local API of this page's own origin. Rejects only when
 * the request cannot be made or its answer cannot be read.
 */
export async function apiRequest<T = Json>(
  path: string,
  options: ApiRequestOptions = {},
  flags: ApiRequestFlags = {},
): Promise<ApiResult<T>> {
  const tableRead = isTableRead((options.method ?? 'GET').toUpperCase(), routeSegments(path));
  const kept = tableRead ? keptAnswers.get(path) : undefined;
  const { result, unchanged, etag } = await exchange<T>(path, options, flags, kept?.etag);
  if (unchanged && kept !== undefined) return { ok: true, status: 200, data: copyOf(kept.data) as T };
  if (tableRead) {
    if (result.ok && result.status === 200 && etag !== null) keptAnswers.set(path, { etag, data: copyOf(result.data as Json) });
    else keptAnswers.delete(path);
  }
  return result;
}

/** The error a refused answer fails with: the core's sentence. */
export function failureOf(result: { status: number; data: ApiErrorBody }): Error {
  const sentence = result.data.error;
  return new Error(typeof sentence === 'string' && sentence !== '' ? sentence : `Request failed (${result.status})`);
}

export type HeldRead<T> = { unchanged: true } | { unchanged: false; data: T; etag: string | null };

/**
 * A read whose answer the caller keeps itself, with the tag it holds (or none): answers
 * `unchanged` on 304, else the payload and its tag; any refusal fails with its sentence.
 * Nothing is kept here, so a kept answer never outlives the caller's own rows.
 */
export async function apiReadHeld<T = Json>(path: string, held?: string): Promise<HeldRead<T>> {
  const { result, unchanged, etag } = await exchange<T>(path, {}, {}, held);
  if (unchanged) return { unchanged: true };
  if (!result.ok) throw failureOf(result);
  return { unchanged: false, data: result.data, etag };
}

/**
 * The bytes of a file answer of the local API (a GET), as a Blob; any other answer fails with
 * its sentence.
 */
export async function apiBlob(path: string): Promise<Blob> {
  if (!path.startsWith('/api/')) throw new Error(`Not an API path: ${path}`);
  const token = currentToken();
  const headers = markedHeaders(token, 'application/octet-stream');
  const response = await fetch(path, { method: 'GET', headers, cache: 'no-store', credentials: 'same-origin' });
  if (response.ok) return response.blob();
  if (response.status === 401 && token === currentToken()) window.dispatchEvent(new Event(UNAUTHORIZED_EVENT));
  throw failureOf({ status: response.status, data: (parseObject(await response.text()) ?? {}) as ApiErrorBody });
}

/** The payload of a successful request; any other answer fails with its sentence. */
export async function apiCall<T = Json>(path: string, options: ApiRequestOptions = {}): Promise<T> {
  const result = await apiRequest<T>(path, options);
  if (!result.ok) throw failureOf(result);
  return result.data;
}
