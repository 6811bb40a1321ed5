// A row on screen is the decoded row: a field the decoder could not read shows as its
// fallback (a status of another version as none, an offer without a type as "percent").
// Writing that row back whole would store the fallbacks, so a write lays over the stored
// row only the fields that the change really changed.

type Fields = Record<string, unknown>;

function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  return JSON.stringify(a) === JSON.stringify(b);
}

/**
 * The stored row with every field in which `after` differs from `before` set to its new
 * value; a field that became undefined is removed. Fields that did not change keep their
 * stored value, also where the decoded one differs from it, and unknown fields stay.
 */
export function laidOverStored<T extends { id: string }>(stored: object, before: T, after: T): T {
  const result: Fields = { ...(stored as Fields) };
  const was = before as unknown as Fields;
  const now = after as unknown as Fields;
  for (const key of new Set([...Object.keys(was), ...Object.keys(now)])) {
    if (sameValue(was[key], now[key])) continue;
    if (now[key] === undefined) delete result[key];
    else result[key] = now[key];
  }
  result.id = before.id;
  return result as unknown as T;
}
