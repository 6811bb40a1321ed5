import { useMemo, useState } from 'react';
import { useCatalog } from '../../data/providers/CatalogProvider';
import { useFigures } from '../../data/useFigures';
import type { AttendanceStatus, StaffMember, StaffStatus } from '../../data/rows';
import { confirmAction } from '../../shell/confirmAction';
import { toDateKey } from '../../shell/dates';
import { useToast } from '../../ui';
import { ATTENDANCE_MARKS, canSubmitStaff, EMPTY_STAFF_FORM, formFromStaff, marksOfDay, presenceCounts, shortDayLabel, staffFromForm, staffStatusOption } from './staff';
import { FIGURES_POLL_MS } from '../reports/figuresAnswers';
import { decodeStaffWorkAnswer, staffWorkPath } from './staffAnswers';
import { payoutTotal, topPerformer, type Tally } from './staffFigures';
import { tellOutcome } from './tellOutcome';
import { useEditForm } from './useEditForm';

const WORK_TABLES = ['appointments', 'bills'];
const NOTHING: ReadonlyMap<string, Tally> = new Map();

/** The Staff page's state, figures and commands; no markup. */
export function useStaffPage() {
  const { staff, attendance, addStaff, updateStaff, deleteStaff, updateStaffStatus, markAttendance, staffLoaded, attendanceLoaded } =
    useCatalog();
  const toast = useToast();
  const [day, setDay] = useState(() => toDateKey(new Date()));
  const draft = useEditForm(EMPTY_STAFF_FORM);
  const { editingId, form } = draft;

  // The month of the local clock each time the page is drawn, apart from the chosen day.
  const month = toDateKey(new Date()).slice(0, 7);
  const marks = useMemo(() => marksOfDay(attendance, day), [attendance, day]);
  const counts = useMemo(() => presenceCounts(staff, marks), [staff, marks]);
  // The core tallies the work over every appointment and bill; each figure waits for its answer,
  // so none is ever a sum of part of them.
  const { answer } = useFigures(staffWorkPath(day, month), decodeStaffWorkAnswer, { tables: WORK_TABLES, pollMs: FIGURES_POLL_MS });
  // Another day picked keeps the month's figures shown while the day's are read.
  const dayRead = answer?.day === day;
  const monthRead = answer?.month === month;
  const dayFigures = (dayRead && answer?.onDay) || NOTHING;
  const monthFigures = (monthRead && answer?.inMonth) || NOTHING;
  const ready = { staff: staffLoaded, counts: staffLoaded && attendanceLoaded, work: dayRead, top: staffLoaded && monthRead };
  const top = useMemo(() => topPerformer(staff, monthFigures), [staff, monthFigures]);
  const payout = useMemo(() => payoutTotal(staff), [staff]);

  const submit = () => {
    if (!canSubmitStaff(form)) return;
    const fields = staffFromForm(form);
    if (editingId !== null) {
      const id = editingId;
      void tellOutcome(toast, (onRefused) => updateStaff(id, fields, onRefused), `Saved ${fields.name}.`, draft.giveBack(form, id));
    } else {
      void tellOutcome(
        toast,
        (onRefused) => addStaff({ ...fields, status: 'available' }, onRefused),
        `Added ${fields.name}.`,
        draft.giveBack(form, null),
      );
    }
    draft.reset();
  };

  const remove = async (member: StaffMember) => {
    if (!(await confirmAction('Remove this staff member?'))) return;
    if (member.id === editingId) draft.reset();
    await tellOutcome(toast, (onRefused) => deleteStaff(member.id, onRefused), `Removed ${member.name}.`);
  };

  const mark = (member: StaffMember, status: AttendanceStatus) => {
    const label = ATTENDANCE_MARKS.find((entry) => entry.id === status)?.label ?? status;
    void tellOutcome(
      toast,
      (onRefused) => markAttendance(member.id, day, status, onRefused),
      `${member.name}: ${label} on ${shortDayLabel(day)}.`,
    );
  };

  const setStatus = (member: StaffMember, status: StaffStatus) =>
    void tellOutcome(
      toast,
      (onRefused) => updateStaffStatus(member.id, status, onRefused),
      `${member.name} is now ${staffStatusOption(status).label}.`,
    );

  return {
    staff,
    ready,
    day,
    // An emptied date field keeps the day shown until another is picked.
    pickDay: (next: string) => {
      if (next !== '') setDay(next);
    },
    marks,
    counts,
    dayFigures,
    monthFigures,
    top,
    payout,
    mark,
    setStatus,
    form,
    change: draft.change,
    canSubmit: canSubmitStaff(form),
    editing: editingId !== null,
    submit,
    cancel: draft.reset,
    edit: (member: StaffMember) => draft.load(member.id, formFromStaff(member)),
    remove,
  };
}
