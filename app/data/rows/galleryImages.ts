import { rowDecoder, type RowOf } from './fields';

const fields = {};

export type GalleryImage = RowOf<typeof fields>;
export const decodeGalleryImage = rowDecoder(fields);
