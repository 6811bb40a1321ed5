// Jobs, takings, payout and the top performer of the Staff page. Work is attributed
// by the name copied into the record when it was made, compared exactly.
import { followingList } from '../../data/oncePerList';
import type { StaffMember } from '../../data/rows';

/** The fields of an appointment that the figures read. */
export interface WorkAppointment {
  id: string;
  date?: unknown;
  stylist?: unknown;
  price?: unknown;
}

/** The fields of a bill that the figures read. */
export interface WorkBill {
  id: string;
  date?: unknown;
  staffName?: unknown;
  totalAmount?: unknown;
}

export interface Tally {
  jobs: number;
  revenue: number;
}

export const NO_WORK: Tally = { jobs: 0, revenue: 0 };

const amount = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const text = (value: unknown) => (typeof value === 'string' ? value : '');

type Tallies = Map<string, Tally>;
type InPeriod = (day: string) => boolean;
/** Adds a row's work to its name's tally when its day is in the period. */
type CountWork<T> = (row: T, inPeriod: InPeriod, add: (name: string, jobs: number, revenue: number) => void) => void;

// Every appointment counts, whatever its status, as one job and its price; a bill adds its
// total and no job, whatever its payment status, and only when it names someone. The period
// sees the appointment's date and the first ten characters of the bill's.
const appointmentWork: CountWork<WorkAppointment> = (appointment, inPeriod, add) => {
  if (typeof appointment.stylist === 'string' && inPeriod(text(appointment.date))) add(appointment.stylist, 1, amount(appointment.price));
};
const billWork: CountWork<WorkBill> = (bill, inPeriod, add) => {
  const name = text(bill.staffName);
  if (name !== '' && inPeriod(text(bill.date).slice(0, 10))) add(name, 0, amount(bill.totalAmount));
};

function addedUp<T>(tallies: Tallies, rows: readonly T[], countWork: CountWork<T>, inPeriod: InPeriod): Tallies {
  const add = (name: string, jobs: number, revenue: number) => {
    const tally = tallies.get(name) ?? { jobs: 0, revenue: 0 };
    tally.jobs += jobs;
    tally.revenue += revenue;
    tallies.set(name, tally);
  };
  for (const row of rows) countWork(row, inPeriod, add);
  return tallies;
}

/**
 * The tallies of one list over one kind of period, worked out once per list and period. A
 * row added at the end is added to the tallies as a new count would add it; a row changed
 * or dropped in the period has the list counted anew, so that no sum drifts by subtracting.
 */
function talliesOf<T extends WorkAppointment | WorkBill>(countWork: CountWork<T>, periodOf: (key: string) => InPeriod) {
  return followingList<T, Tallies, string>(
    (rows, key) => addedUp(new Map(), rows, countWork, periodOf(key)),
    (tallies, step, _, key) => {
      const inPeriod = periodOf(key);
      const counts = (row: T) => {
        let counted = false;
        countWork(row, inPeriod, () => {
          counted = true;
        });
        return counted;
      };
      if (step.removed.some(counts) || step.replaced.some(([old, next]) => counts(old) || counts(next))) return undefined;
      if (!step.appended.some(counts)) return tallies;
      const copy: Tallies = new Map([...tallies].map(([name, tally]) => [name, { ...tally }]));
      return addedUp(copy, step.appended, countWork, inPeriod);
    },
  );
}

const onDay = (dateKey: string): InPeriod => (day) => day === dateKey;
const inMonth = (month: string): InPeriod => (day) => day.startsWith(month);
const appointmentsOnDay = talliesOf(appointmentWork, onDay);
const appointmentsInMonth = talliesOf(appointmentWork, inMonth);
const billsOnDay = talliesOf(billWork, onDay);
const billsInMonth = talliesOf(billWork, inMonth);

function together(first: ReadonlyMap<string, Tally>, second: ReadonlyMap<string, Tally>): Map<string, Tally> {
  const tallies = new Map([...first].map(([name, tally]) => [name, { ...tally }]));
  for (const [name, tally] of second) {
    const held = tallies.get(name);
    if (held) {
      held.jobs += tally.jobs;
      held.revenue += tally.revenue;
    } else {
      tallies.set(name, { ...tally });
    }
  }
  return tallies;
}

// Worked out once per list and followed as the lists change, so that opening the page does
// not go through years of work again.
export function dayTallies(appointments: readonly WorkAppointment[], bills: readonly WorkBill[], dateKey: string) {
  return together(appointmentsOnDay(appointments, dateKey), billsOnDay(bills, dateKey));
}

/** `month` is the first seven characters of a date key ("2026-03"). */
export function monthTallies(appointments: readonly WorkAppointment[], bills: readonly WorkBill[], month: string) {
  return together(appointmentsInMonth(appointments, month), billsInMonth(bills, month));
}

export interface TopPerformer {
  member: StaffMember;
  tally: Tally;
}

/** The member with the highest month revenue above 0; on a tie the one earlier in the list. */
export function topPerformer(staff: readonly StaffMember[], month: ReadonlyMap<string, Tally>): TopPerformer | null {
  let best: TopPerformer | null = null;
  for (const member of staff) {
    const tally = month.get(member.name);
    if (!tally || tally.revenue <= 0) continue;
    if (!best || tally.revenue > best.tally.revenue) best = { member, tally };
  }
  return best;
}

/** The fixed monthly salaries as stored, whatever the status or attendance. */
export function salaryOf(member: Pick<StaffMember, 'salary'>): number {
  return amount(member.salary);
}

export function payoutTotal(staff: readonly StaffMember[]): number {
  return staff.reduce((sum, member) => sum + salaryOf(member), 0);
}
