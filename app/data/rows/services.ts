import { count, numberOrNull, optionalFlag, optionalText, rowDecoder, text, type RowOf } from './fields';

const fields = {
  name: text,
  category: text,
  /** Absent when the service has none. */
  description: optionalText,
  durationMinutes: count,
  price: count,
  /** The discounted price, or null; the price charged is this when it is not null. */
  offerPrice: numberOrNull,
  /** Absent counts as enabled. */
  enabled: optionalFlag,
};

export type Service = RowOf<typeof fields>;
export const decodeService = rowDecoder(fields);
