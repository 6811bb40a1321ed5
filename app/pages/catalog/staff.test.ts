// @vitest-environment node
import type { AttendanceRecord, StaffMember } from '../../data/rows';
import {
  ATTENDANCE_MARKS,
  ATTENDANCE_TO_STAFF_STATUS,
  attendanceId,
  canSubmitStaff,
  formFromStaff,
  marksOfDay,
  presenceCounts,
  shortDayLabel,
  STAFF_STATUS_COLORS,
  STAFF_STATUS_LABELS,
  STAFF_STATUS_OPTIONS,
  staffFromForm,
  staffStatusOption,
} from './staff';

describe('staff statuses', () => {
  it.each([
    ['available', 'Available', 'Available', 'present'],
    ['busy', 'Busy', 'Busy', 'leave'],
    ['on-break', 'On Break', 'On Break', 'halfday'],
    ['leave', 'Leave', 'On Leave', 'leave'],
    ['absent', 'Absent', 'Absent', 'absent'],
    ['inactive', 'Inactive', 'Unavailable', 'halfday'],
  ] as const)('%s reads %s on the Staff page and %s to customers', (id, pageLabel, customerLabel, token) => {
    const option = staffStatusOption(id);
    expect(option.label).toBe(pageLabel);
    expect(STAFF_STATUS_LABELS[id]).toBe(customerLabel);
    expect(STAFF_STATUS_COLORS[id]).toEqual({ bg: `var(--status-${token}-bg)`, text: `var(--status-${token}-text)` });
    expect(option).toMatchObject(STAFF_STATUS_COLORS[id]);
  });

  it('lists the six in order, and shows an unknown status as Available', () => {
    expect(STAFF_STATUS_OPTIONS.map((o) => o.id)).toEqual(['available', 'busy', 'on-break', 'leave', 'absent', 'inactive']);
    expect(staffStatusOption('retired').id).toBe('available');
    expect(staffStatusOption(undefined).label).toBe('Available');
  });

  it('maps each mark of today to a status, and colours the marks', () => {
    expect(ATTENDANCE_MARKS.map((m) => [m.label, ATTENDANCE_TO_STAFF_STATUS[m.id]])).toEqual([
      ['Present', 'available'],
      ['Absent', 'absent'],
      ['Leave', 'leave'],
      ['Half Day', 'busy'],
    ]);
    expect(ATTENDANCE_MARKS[3]).toMatchObject({ activeBg: 'var(--status-halfday-bg)', activeText: 'var(--status-halfday-text)' });
  });
});

describe('attendance', () => {
  it('makes one id of the member and the day', () => {
    expect(attendanceId('st-1718000000000', '2026-03-05')).toBe('attendance-st-1718000000000-2026-03-05');
  });

  it('counts present and leave of the chosen day only; absent and half days count in neither', () => {
    const staff = ['a', 'b', 'c', 'd', 'e'].map((id) => ({ id, name: id, role: 'Stylist', status: 'available' }) as StaffMember);
    const records: AttendanceRecord[] = [
      { id: '1', staffId: 'a', date: '2026-03-05', status: 'present' },
      { id: '2', staffId: 'b', date: '2026-03-05', status: 'leave' },
      { id: '3', staffId: 'c', date: '2026-03-05', status: 'half-day' },
      { id: '4', staffId: 'd', date: '2026-03-05', status: 'absent' },
      { id: '5', staffId: 'e', date: '2026-03-04', status: 'present' },
      { id: '6', staffId: 'gone', date: '2026-03-05', status: 'present' },
    ];
    const marks = marksOfDay(records, '2026-03-05');
    expect(marks.get('e')).toBeUndefined();
    expect(presenceCounts(staff, marks)).toEqual({ present: 1, leave: 1 });
    expect(presenceCounts([], marks)).toEqual({ present: 0, leave: 0 });
  });

  // The heading names the day of the key, whatever the zone.
  it.each([
    ['2026-01-05', 'Mon, 5 Jan'],
    ['2025-01-06', 'Mon, 6 Jan'],
    ['2024-02-29', 'Thu, 29 Feb'],
    ['2026-12-31', 'Thu, 31 Dec'],
  ])('writes %s as %s', (key, label) => {
    expect(shortDayLabel(key)).toBe(label);
  });
});

describe('the staff form', () => {
  const member: StaffMember = { id: 'st-1', name: 'Asha Rao', role: 'Stylist', status: 'busy', mobile: '98765 43210', salary: 25000, joiningDate: '2025-04-01' };

  it('stores only name, role and status when nothing else is filled in', () => {
    const fields = staffFromForm({ name: ' Asha ', role: ' Stylist ', mobile: ' ', salary: null, joiningDate: '' });
    expect(JSON.parse(JSON.stringify(fields))).toEqual({ name: 'Asha', role: 'Stylist' });
    // The emptied keys are given, so that an edit removes them.
    expect(Object.keys(fields)).toEqual(expect.arrayContaining(['mobile', 'salary', 'joiningDate']));
  });

  it('refuses a salary that is no number', () => {
    expect(canSubmitStaff({ ...formFromStaff(member), salary: NaN })).toBe(false);
    expect(canSubmitStaff({ ...formFromStaff(member), salary: -5 })).toBe(true);
    expect(canSubmitStaff({ ...formFromStaff(member), role: '  ' })).toBe(false);
  });

  it('keeps a salary of 0 but shows it empty when edited', () => {
    expect(staffFromForm({ ...formFromStaff(member), salary: 0 }).salary).toBe(0);
    expect(formFromStaff({ ...member, salary: 0 }).salary).toBeNull();
    expect(formFromStaff(member)).toEqual({ name: 'Asha Rao', role: 'Stylist', mobile: '98765 43210', salary: 25000, joiningDate: '2025-04-01' });
  });
});
