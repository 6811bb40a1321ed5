import { optionalNumber, optionalText, rowDecoder, text, type RowOf } from './fields';

const fields = {
  /** Rupees; absent only on a damaged row, which then counts as nothing. */
  amount: optionalNumber,
  /** The calendar day, YYYY-MM-DD. */
  date: text,
  /** One of the expense categories, stored as its label ("Rent"). */
  category: text,
  details: text,
  paidBy: optionalText,
  notes: optionalText,
};

/** One amount spent; added and removed, never edited. */
export type Expense = RowOf<typeof fields>;
export const decodeExpense = rowDecoder(fields);
