import { count, optionalNumber, rowDecoder, text, type RowOf } from './fields';

const fields = {
  product: text,
  brand: text,
  /** Whole units on hand. */
  inStock: count,
  minStock: count,
  /** Rupees, with the decimals entered. */
  unitCost: count,
  /** Absent when no price was entered. */
  retailPrice: optionalNumber,
  usedThisMonthValue: count,
  retailSoldValue: count,
};

/** One product of the salon's stock. */
export type InventoryItem = RowOf<typeof fields>;
export const decodeInventoryItem = rowDecoder(fields);
