// Staff members, their availability statuses and the attendance marks.
import { ATTENDANCE_TO_STAFF_STATUS, attendanceId } from '../../data/providers/CatalogProvider';
import type { AttendanceRecord, AttendanceStatus, StaffMember, StaffStatus } from '../../data/rows';

export type { AttendanceRecord, AttendanceStatus, StaffMember, StaffStatus };
export { ATTENDANCE_TO_STAFF_STATUS, attendanceId };

export interface StatusColors {
  /** CSS colour values of the status design tokens. */
  bg: string;
  text: string;
}

const PRESENT: StatusColors = { bg: 'var(--status-present-bg)', text: 'var(--status-present-text)' };
const ABSENT: StatusColors = { bg: 'var(--status-absent-bg)', text: 'var(--status-absent-text)' };
const LEAVE: StatusColors = { bg: 'var(--status-leave-bg)', text: 'var(--status-leave-text)' };
const HALF_DAY: StatusColors = { bg: 'var(--status-halfday-bg)', text: 'var(--status-halfday-text)' };

export interface StaffStatusOption extends StatusColors {
  id: StaffStatus;
  /** The Staff page's wording. */
  label: string;
}

export const STAFF_STATUS_OPTIONS: readonly StaffStatusOption[] = [
  { id: 'available', label: 'Available', ...PRESENT },
  { id: 'busy', label: 'Busy', ...LEAVE },
  { id: 'on-break', label: 'On Break', ...HALF_DAY },
  { id: 'leave', label: 'Leave', ...LEAVE },
  { id: 'absent', label: 'Absent', ...ABSENT },
  { id: 'inactive', label: 'Inactive', ...HALF_DAY },
];

/** The wording customers see. */
export const STAFF_STATUS_LABELS: Readonly<Record<StaffStatus, string>> = {
  available: 'Available',
  busy: 'Busy',
  'on-break': 'On Break',
  leave: 'On Leave',
  absent: 'Absent',
  inactive: 'Unavailable',
};

export const STAFF_STATUS_COLORS: Readonly<Record<StaffStatus, StatusColors>> = Object.fromEntries(
  STAFF_STATUS_OPTIONS.map(({ id, bg, text }) => [id, { bg, text }]),
) as Record<StaffStatus, StatusColors>;

/** The option of a status; one outside the six shows as the first, "Available". */
export function staffStatusOption(status: unknown): StaffStatusOption {
  const [first] = STAFF_STATUS_OPTIONS;
  return STAFF_STATUS_OPTIONS.find((option) => option.id === status) ?? (first as StaffStatusOption);
}

/** Only an available member is offered as stylist by the booking wizard. */
export function isBookableStylist(member: Pick<StaffMember, 'status'>): boolean {
  return member.status === 'available';
}

/** The published booking page lists every member who is not inactive. */
export function isListedOnline(member: Pick<StaffMember, 'status'>): boolean {
  return member.status !== 'inactive';
}

export interface AttendanceMark {
  id: AttendanceStatus;
  label: string;
  activeBg: string;
  activeText: string;
}

export const ATTENDANCE_MARKS: readonly AttendanceMark[] = [
  { id: 'present', label: 'Present', activeBg: PRESENT.bg, activeText: PRESENT.text },
  { id: 'absent', label: 'Absent', activeBg: ABSENT.bg, activeText: ABSENT.text },
  { id: 'leave', label: 'Leave', activeBg: LEAVE.bg, activeText: LEAVE.text },
  { id: 'half-day', label: 'Half Day', activeBg: HALF_DAY.bg, activeText: HALF_DAY.text },
];

/** Each member's mark of one day, keyed by member id; the first record of a pair wins. */
export function marksOfDay(attendance: readonly AttendanceRecord[], dateKey: string): Map<string, AttendanceStatus> {
  const marks = new Map<string, AttendanceStatus>();
  for (const record of attendance) {
    if (record.date === dateKey && !marks.has(record.staffId)) marks.set(record.staffId, record.status);
  }
  return marks;
}

/** How many of the members are present and on leave; absent and half days count in neither. */
export function presenceCounts(
  staff: readonly StaffMember[],
  marks: ReadonlyMap<string, AttendanceStatus>,
): { present: number; leave: number } {
  let present = 0;
  let leave = 0;
  for (const member of staff) {
    const mark = marks.get(member.id);
    if (mark === 'present') present += 1;
    if (mark === 'leave') leave += 1;
  }
  return { present, leave };
}

const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/**
 * A date key as the day it names, in the "en-IN" short style ("Mon, 6 Jan"), the same
 * in every time zone and without the engine's locale data.
 */
export function shortDayLabel(dateKey: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dateKey);
  if (!match) return dateKey;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const weekday = new Date(Date.UTC(year, month - 1, day)).getUTCDay();
  return `${WEEKDAYS[weekday] ?? ''}, ${day} ${MONTHS[month - 1] ?? ''}`;
}

export interface StaffFormState {
  name: string;
  role: string;
  mobile: string;
  /** null while empty, NaN while the text is no number. */
  salary: number | null;
  joiningDate: string;
}

export const EMPTY_STAFF_FORM: StaffFormState = { name: '', role: '', mobile: '', salary: null, joiningDate: '' };

/** A name and a role other than blanks; a salary that is no number is never stored. */
export function canSubmitStaff(form: StaffFormState): boolean {
  return form.name.trim() !== '' && form.role.trim() !== '' && (form.salary === null || Number.isFinite(form.salary));
}

/**
 * The member's details from the form, without the status, which an edit keeps. An
 * emptied mobile, salary or joining date is given as undefined, so that saving removes
 * it from the row.
 */
export function staffFromForm(form: StaffFormState): Omit<StaffMember, 'id' | 'status'> {
  const mobile = form.mobile.trim();
  return {
    name: form.name.trim(),
    role: form.role.trim(),
    mobile: mobile === '' ? undefined : mobile,
    salary: form.salary ?? undefined,
    joiningDate: form.joiningDate === '' ? undefined : form.joiningDate,
  };
}

/** The form of an edited member; a salary of 0 shows empty. */
export function formFromStaff(member: StaffMember): StaffFormState {
  return {
    name: member.name,
    role: member.role,
    mobile: member.mobile ?? '',
    salary: member.salary === undefined || member.salary === 0 ? null : member.salary,
    joiningDate: member.joiningDate ?? '',
  };
}
