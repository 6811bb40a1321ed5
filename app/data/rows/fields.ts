// Building blocks of the row decoders. A field that is missing or of the wrong
// type (an old backup, a hand-edited record) becomes its fallback instead of
// reaching a screen as something it cannot show; every other field of the row
// passes through unchanged, so that a row written back keeps what it had.
import { z } from './zod';

export type Row = { id: string };

// Whether a stored value is already what its field decodes it to. Nearly every stored row
// is, and handing such a row on as it came saves copying the whole table on its first read;
// a row with any field that needs its fallback goes through the schema instead.
type Check = (value: unknown) => boolean;
const checks = new WeakMap<object, Check>();

function checked<T extends z.ZodType>(schema: T, check: Check): T {
  checks.set(schema, check);
  return schema;
}

const isText: Check = (value) => typeof value === 'string';
const isNumber: Check = (value) => typeof value === 'number' && Number.isFinite(value);
const isFlag: Check = (value) => typeof value === 'boolean';
const orAbsent =
  (check: Check): Check =>
  (value) =>
    value === undefined || check(value);

/** Text shown as empty text when absent or not text. */
export const text = checked(z.string().catch(''), isText);
export const optionalText = checked(z.string().optional().catch(undefined), orAbsent(isText));
// Older rows may hold a number as text ("5"); that text is read as the number.
const numeric = z.union([
  z.number(),
  z
    .string()
    .regex(/^\s*-?\d+(\.\d+)?\s*$/)
    .transform(Number),
]);

/** A number that defaults to 0 (amounts, counts). */
export const count = checked(numeric.catch(0), isNumber);
export const optionalNumber = checked(numeric.optional().catch(undefined), orAbsent(isNumber));
/** A number or null, null when it is neither. */
export const numberOrNull = checked(z.number().nullable().catch(null), (value) => value === null || isNumber(value));
export const flag = checked(z.boolean().catch(false), isFlag);
export const optionalFlag = checked(z.boolean().optional().catch(undefined), orAbsent(isFlag));
export const textList = checked(
  z
    .array(z.unknown())
    .transform((items) => items.filter((item): item is string => typeof item === 'string'))
    .catch([]),
  (value) => Array.isArray(value) && value.every(isText),
);

/** One of the listed texts, or undefined. */
export function oneOf<const T extends readonly [string, ...string[]]>(values: T) {
  const known = new Set<unknown>(values);
  return checked(z.enum(values).optional().catch(undefined), orAbsent((value) => known.has(value)));
}

/** One of the listed texts, or `fallback`. */
export function oneOfOr<const T extends readonly [string, ...string[]]>(values: T, fallback: T[number]) {
  const known = new Set<unknown>(values);
  return checked(z.enum(values).catch(fallback), (value) => known.has(value));
}

/** Whether every field of `fields` is already as decoded, or null when one has no check. */
function checkOf(fields: z.ZodRawShape): Check | null {
  const keys: string[] = [];
  const each: Check[] = [];
  for (const [key, field] of Object.entries(fields)) {
    const check = checks.get(field);
    if (check === undefined) return null;
    keys.push(key);
    each.push(check);
  }
  // A plain loop: this runs for every row of every table read, and makes no garbage.
  return (value) => {
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
    const record = value as Record<string, unknown>;
    for (let i = 0; i < keys.length; i += 1) if (!(each[i] as Check)(record[keys[i] as string])) return false;
    return true;
  };
}

/** A nested part with `fields`, keeping its unknown fields; `fallback` when it is not an object. */
export function part<S extends z.ZodRawShape>(fields: S, fallback: z.output<z.ZodObject<S>>) {
  const schema = z.looseObject(fields).catch(fallback);
  const check = checkOf(fields);
  return check === null ? schema : checked(schema, check);
}

function isListOf(item: z.ZodType): Check {
  const check = checks.get(item);
  return (value) => check !== undefined && Array.isArray(value) && value.every(check);
}

/** A list of `item`, empty when it is not a list. */
export function list<T extends z.ZodType>(item: T) {
  return checked(z.array(item).catch([]), isListOf(item));
}

/** A list of `item` that may be absent, and is left out when it is not a list. */
export function optionalList<T extends z.ZodType>(item: T) {
  return checked(z.array(item).optional().catch(undefined), orAbsent(isListOf(item)));
}

type Simplify<T> = { [K in keyof T]: T[K] } & {};

/** The row type a decoder's fields describe: the id and every field as decoded. */
export type RowOf<S extends z.ZodRawShape> = keyof S extends never ? Row : Simplify<Row & z.output<z.ZodObject<S>>>;

/** What the caller hands to a create: the provider gives the id. */
export type NewRow<T extends Row> = Omit<T, 'id'> & { id?: string };

export type RowDecoder<T extends Row> = (value: unknown) => T | null;

/**
 * The decoder of one table's rows. A row without a text id cannot be shown or
 * changed, so it is left out (answered null); any other row is always answered.
 */
export function rowDecoder<S extends z.ZodRawShape>(fields: S): RowDecoder<RowOf<S>> {
  const shape = { id: checked(z.string(), isText), ...fields };
  const schema = z.looseObject(shape);
  const asStored = checkOf(shape);
  return (value) => {
    if (asStored?.(value) === true) return value as RowOf<S>;
    const result = schema.safeParse(value);
    return result.success ? (result.data as unknown as RowOf<S>) : null;
  };
}
