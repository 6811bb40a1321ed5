// Building blocks of the row decoders. A field that is missing or of the wrong
// type (an old backup, a hand-edited record) becomes its fallback instead of
// reaching a screen as something it cannot show; every other field of the row
// passes through unchanged, so that a row written back keeps what it had.
import { z } from './zod';

export type Row = { id: string };

/** Text shown as empty text when absent or not text. */
export const text = z.string().catch('');
export const optionalText = z.string().optional().catch(undefined);
// Older rows may hold a number as text ("5"); that text is read as the number.
const numeric = z.union([
  z.number(),
  z
    .string()
    .regex(/^\s*-?\d+(\.\d+)?\s*$/)
    .transform(Number),
]);

/** A number that defaults to 0 (amounts, counts). */
export const count = numeric.catch(0);
export const optionalNumber = numeric.optional().catch(undefined);
export const flag = z.boolean().catch(false);
export const optionalFlag = z.boolean().optional().catch(undefined);
export const textList = z
  .array(z.unknown())
  .transform((items) => items.filter((item): item is string => typeof item === 'string'))
  .catch([]);

/** One of the listed texts, or undefined. */
export function oneOf<const T extends readonly [string, ...string[]]>(values: T) {
  return z.enum(values).optional().catch(undefined);
}

/** One of the listed texts, or `fallback`. */
export function oneOfOr<const T extends readonly [string, ...string[]]>(values: T, fallback: T[number]) {
  return z.enum(values).catch(fallback);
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
  const schema = z.looseObject({ id: z.string(), ...fields });
  return (value) => {
    const result = schema.safeParse(value);
    return result.success ? (result.data as unknown as RowOf<S>) : null;
  };
}
