import { optionalText, rowDecoder, text, type RowOf } from './fields';

const fields = {
  name: text,
  mobile: text,
  district: optionalText,
  village: optionalText,
  createdAt: text,
};

export type Customer = RowOf<typeof fields>;
export const decodeCustomer = rowDecoder(fields);
