// Reading the core's answers field by field: an answer of any other shape is refused whole, so
// that no screen shows a figure made of part of one.

export type Fields = Record<string, unknown>;

export const isFields = (value: unknown): value is Fields => typeof value === 'object' && value !== null && !Array.isArray(value);
export const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
export const isText = (value: unknown): value is string => typeof value === 'string';

/** The named members, each a finite number; null when one is not. */
export function numbersOf<K extends string>(value: Fields, keys: readonly K[]): Record<K, number> | null {
  const out = {} as Record<K, number>;
  for (const key of keys) {
    const figure = value[key];
    if (!isNumber(figure)) return null;
    out[key] = figure;
  }
  return out;
}

/** Each item of a list of objects as `each` reads it; null when the list or one item is not. */
export function listOf<T>(value: unknown, each: (item: Fields) => T | null): T[] | null {
  if (!Array.isArray(value)) return null;
  const out: T[] = [];
  for (const item of value) {
    const read = isFields(item) ? each(item) : null;
    if (read === null) return null;
    out.push(read);
  }
  return out;
}
