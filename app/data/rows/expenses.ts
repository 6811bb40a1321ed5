import { optionalNumber, optionalText, rowDecoder, type RowOf } from './fields';

const fields = {
  category: optionalText,
  details: optionalText,
  amount: optionalNumber,
  /** The calendar day, YYYY-MM-DD. */
  date: optionalText,
};

export type Expense = RowOf<typeof fields>;
export const decodeExpense = rowDecoder(fields);
