import { rowDecoder, type RowOf } from './fields';

const fields = {};

export type Service = RowOf<typeof fields>;
export const decodeService = rowDecoder(fields);
