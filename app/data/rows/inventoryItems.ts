import { count, rowDecoder, type RowOf } from './fields';

const fields = {
  inStock: count,
  minStock: count,
};

export type InventoryItem = RowOf<typeof fields>;
export const decodeInventoryItem = rowDecoder(fields);
