import { count, oneOfOr, optionalFlag, optionalNumber, optionalText, rowDecoder, text, type RowOf } from './fields';

export const DISCOUNT_TYPES = ['percent', 'flat'] as const;
export type DiscountType = (typeof DISCOUNT_TYPES)[number];

const fields = {
  title: text,
  description: text,
  /** The discount as people read it: "12.5% off", "Flat ₹1,500 off". */
  discount: text,
  discountType: oneOfOr(DISCOUNT_TYPES, 'percent'),
  discountValue: count,
  couponCode: optionalText,
  /** Date keys; both days are included. */
  startDate: optionalText,
  endDate: optionalText,
  /** Absent or 0: no limit. */
  usageLimit: optionalNumber,
  /** Absent counts as active. */
  active: optionalFlag,
  timesUsed: count,
};

export type Offer = RowOf<typeof fields>;
export const decodeOffer = rowDecoder(fields);
