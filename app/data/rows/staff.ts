import { oneOf, optionalNumber, optionalText, rowDecoder, text, type RowOf } from './fields';

export const STAFF_STATUSES = ['available', 'busy', 'on-break', 'leave', 'absent', 'inactive'] as const;
export type StaffStatus = (typeof STAFF_STATUSES)[number];

const fields = {
  /** The key by which appointments (`stylist`) and bills (`staffName`) name the member. */
  name: text,
  /** A job title, unrelated to the roles of accounts. */
  role: text,
  /** Undefined when the stored status is none of the six: shown as Available, never offered for booking. */
  status: oneOf(STAFF_STATUSES),
  mobile: optionalText,
  /** Fixed monthly pay in rupees; absent when none was entered. */
  salary: optionalNumber,
  /** A date key. */
  joiningDate: optionalText,
};

export type StaffMember = RowOf<typeof fields>;
export const decodeStaffMember = rowDecoder(fields);
