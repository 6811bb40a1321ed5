// Jobs, takings, payout and the top performer of the Staff page. Work is attributed
// by the name copied into the record when it was made, compared exactly.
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

/**
 * Tallies by name in one pass over each list. Every appointment counts, whatever its
 * status, as one job and its price; a bill adds its total and no job, whatever its
 * payment status, and only when it names someone. `inPeriod` sees the appointment's
 * date and the first ten characters of the bill's.
 */
export function tallyByName(
  appointments: readonly WorkAppointment[],
  bills: readonly WorkBill[],
  inPeriod: (day: string) => boolean,
): Map<string, Tally> {
  const tallies = new Map<string, Tally>();
  const add = (name: string, jobs: number, revenue: number) => {
    const tally = tallies.get(name) ?? { jobs: 0, revenue: 0 };
    tally.jobs += jobs;
    tally.revenue += revenue;
    tallies.set(name, tally);
  };
  for (const appointment of appointments) {
    if (typeof appointment.stylist === 'string' && inPeriod(text(appointment.date))) {
      add(appointment.stylist, 1, amount(appointment.price));
    }
  }
  for (const bill of bills) {
    const name = text(bill.staffName);
    if (name !== '' && inPeriod(text(bill.date).slice(0, 10))) add(name, 0, amount(bill.totalAmount));
  }
  return tallies;
}

export function dayTallies(appointments: readonly WorkAppointment[], bills: readonly WorkBill[], dateKey: string) {
  return tallyByName(appointments, bills, (day) => day === dateKey);
}

/** `month` is the first seven characters of a date key ("2026-03"). */
export function monthTallies(appointments: readonly WorkAppointment[], bills: readonly WorkBill[], month: string) {
  return tallyByName(appointments, bills, (day) => day.startsWith(month));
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
