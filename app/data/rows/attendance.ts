import { oneOfOr, rowDecoder, text, type RowOf } from './fields';

export const ATTENDANCE_STATUSES = ['present', 'absent', 'leave', 'half-day'] as const;
export type AttendanceStatus = (typeof ATTENDANCE_STATUSES)[number];

const fields = {
  staffId: text,
  date: text,
  status: oneOfOr(ATTENDANCE_STATUSES, 'present'),
};

export type AttendanceRecord = RowOf<typeof fields>;
export const decodeAttendanceRecord = rowDecoder(fields);
