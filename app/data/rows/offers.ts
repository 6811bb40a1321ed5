import { count, rowDecoder, type RowOf } from './fields';

const fields = {
  timesUsed: count,
};

export type Offer = RowOf<typeof fields>;
export const decodeOffer = rowDecoder(fields);
