import { rowDecoder, type RowOf } from './fields';

const fields = {};

export type FeedbackEntry = RowOf<typeof fields>;
export const decodeFeedbackEntry = rowDecoder(fields);
