import { updatePlatformKey } from '../platform/host';
import { platform } from '../platform/platform';

/** This interface's version; the same as the desktop host's. */
export const APP_VERSION = '1.0.4';

/** The maker's update host, which also serves the host updater's manifest. */
export const UPDATE_BASE_URL = 'https://updates.velmorasalon.com'.replace(/\/+$/, '');

const NOTES_LIMIT = 200;
const SHA256_PATTERN = /^[0-9a-fA-F]{64}$/;

/** A newer version offered by "version.json". */
export interface UpdateEntry {
  version: string;
  /** An absolute address for a download by hand. */
  url: string;
  notes?: string;
  /** Lower-case hexadecimal; carried along only. */
  sha256?: string;
}

function versionPart(piece: string | undefined): number {
  const value = parseInt(piece ?? '0', 10);
  return Number.isNaN(value) ? 0 : value;
}

/** 1 when a is newer than b, -1 when older, 0 when equal; a missing piece counts as 0. */
export function compareVersions(a: string, b: string): number {
  const left = a.split('.');
  const right = b.split('.');
  const length = Math.max(left.length, right.length);
  for (let i = 0; i < length; i += 1) {
    const x = versionPart(left[i]);
    const y = versionPart(right[i]);
    if (x !== y) return x > y ? 1 : -1;
  }
  return 0;
}

/** The offered update under the platform key, when it is well formed and newer. */
export function pickUpdateEntry(
  manifest: unknown,
  platformKey: string,
  currentVersion: string = APP_VERSION,
): UpdateEntry | null {
  if (typeof manifest !== 'object' || manifest === null) return null;
  const entry: unknown = (manifest as Record<string, unknown>)[platformKey];
  if (typeof entry !== 'object' || entry === null) return null;
  const { version, url, notes, sha256 } = entry as Record<string, unknown>;
  if (typeof version !== 'string' || typeof url !== 'string') return null;
  if (!url.startsWith('https://') && !url.startsWith('/')) return null;
  if (compareVersions(version, currentVersion) <= 0) return null;

  const offered: UpdateEntry = { version, url: url.startsWith('/') ? UPDATE_BASE_URL + url : url };
  if (typeof notes === 'string') offered.notes = notes.slice(0, NOTES_LIMIT);
  if (typeof sha256 === 'string' && SHA256_PATTERN.test(sha256)) offered.sha256 = sha256.toLowerCase();
  return offered;
}

/** The newer version "version.json" offers this host's platform, or null; never fails. */
export async function checkForUpdate(): Promise<UpdateEntry | null> {
  if (platform() !== 'windows') return null;
  try {
    const response = await fetch(`${UPDATE_BASE_URL}/version.json`, { method: 'GET', cache: 'no-store' });
    if (!response.ok) return null;
    return pickUpdateEntry(await response.json(), updatePlatformKey(), APP_VERSION);
  } catch {
    return null;
  }
}
