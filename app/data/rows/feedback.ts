import { count, rowDecoder, text, type RowOf } from './fields';

const fields = {
  customerName: text,
  /** Stars from 1 to 5. */
  rating: count,
  comment: text,
};

/** One customer's rating of a visit; created and removed, never edited. */
export type FeedbackEntry = RowOf<typeof fields>;
export const decodeFeedbackEntry = rowDecoder(fields);
