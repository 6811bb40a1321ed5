import { useMemo, useState } from 'react';
import { useAppointments } from '../../data/providers/AppointmentsProvider';
import { useBilling } from '../../data/providers/BillingProvider';
import { useCatalog } from '../../data/providers/CatalogProvider';
import type { AttendanceStatus, StaffMember, StaffStatus } from '../../data/rows';
import { confirmAction } from '../../shell/confirmAction';
import { toDateKey } from '../../shell/dates';
import { canSubmitStaff, EMPTY_STAFF_FORM, formFromStaff, marksOfDay, presenceCounts, staffFromForm, type StaffFormState } from './staff';
import { dayTallies, monthTallies, payoutTotal, topPerformer, type WorkAppointment, type WorkBill } from './staffFigures';

/** The Staff page's state, figures and commands; no markup. */
export function useStaffPage() {
  const { staff, attendance, addStaff, updateStaff, deleteStaff, updateStaffStatus, markAttendance } = useCatalog();
  const { appointments } = useAppointments();
  const { bills } = useBilling();
  const work = appointments as readonly WorkAppointment[];
  const takings = bills as readonly WorkBill[];

  const [day, setDay] = useState(() => toDateKey(new Date()));
  const [editingId, setEditingId] = useState<string | null>(null);
  const [form, setForm] = useState<StaffFormState>(EMPTY_STAFF_FORM);

  // The month of the local clock each time the page is drawn, apart from the chosen day.
  const month = toDateKey(new Date()).slice(0, 7);
  const marks = useMemo(() => marksOfDay(attendance, day), [attendance, day]);
  const counts = useMemo(() => presenceCounts(staff, marks), [staff, marks]);
  const dayFigures = useMemo(() => dayTallies(work, takings, day), [work, takings, day]);
  const monthFigures = useMemo(() => monthTallies(work, takings, month), [work, takings, month]);
  const top = useMemo(() => topPerformer(staff, monthFigures), [staff, monthFigures]);
  const payout = useMemo(() => payoutTotal(staff), [staff]);

  const reset = () => {
    setEditingId(null);
    setForm(EMPTY_STAFF_FORM);
  };

  const submit = () => {
    if (!canSubmitStaff(form)) return;
    const fields = staffFromForm(form);
    if (editingId !== null) updateStaff(editingId, fields);
    else void addStaff({ ...fields, status: 'available' });
    reset();
  };

  const edit = (member: StaffMember) => {
    setEditingId(member.id);
    setForm(formFromStaff(member));
  };

  const remove = async (member: StaffMember) => {
    if (!(await confirmAction('Remove this staff member?'))) return;
    deleteStaff(member.id);
    if (member.id === editingId) reset();
  };

  return {
    staff,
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
    mark: (member: StaffMember, status: AttendanceStatus) => markAttendance(member.id, day, status),
    setStatus: (member: StaffMember, status: StaffStatus) => updateStaffStatus(member.id, status),
    form,
    change: (patch: Partial<StaffFormState>) => setForm((current) => ({ ...current, ...patch })),
    canSubmit: canSubmitStaff(form),
    editing: editingId !== null,
    submit,
    cancel: reset,
    edit,
    remove,
  };
}
