import { oneOf, rowDecoder, type RowOf } from './fields';

export const STAFF_STATUSES = ['available', 'busy', 'on-break', 'leave', 'absent', 'inactive'] as const;
export type StaffStatus = (typeof STAFF_STATUSES)[number];

const fields = {
  status: oneOf(STAFF_STATUSES),
};

export type StaffMember = RowOf<typeof fields>;
export const decodeStaffMember = rowDecoder(fields);
