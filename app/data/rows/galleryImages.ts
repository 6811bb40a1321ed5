import { optionalText, rowDecoder, text, type RowOf } from './fields';

const fields = {
  /** The photo itself, as a data URL. */
  url: text,
  caption: optionalText,
};

/** One photo of the salon's work; created and removed, never edited. */
export type GalleryImage = RowOf<typeof fields>;
export const decodeGalleryImage = rowDecoder(fields);
