import type { Appointment, Bill } from '../../data/rows';
import type { CustomerRow } from './customerList';

const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

export const deleteQuestion = (name: string) =>
  `Delete ${name}? This removes their profile and all their bookings/bills — it cannot be undone.`;

/** What deleting a customer removes: the record shown and every appointment and bill under the row's key. */
export function cascadeOf(row: CustomerRow, appointments: readonly Appointment[], bills: readonly Bill[]) {
  const mobile = row.mobile ?? '';
  return {
    recordId: row.recordId,
    appointmentIds: appointments.filter((a) => sameName(a.clientName, row.name) && a.mobile === mobile).map((a) => a.id),
    billIds: bills.filter((b) => sameName(b.customerName, row.name) && b.mobile === mobile).map((b) => b.id),
  };
}

/** What a delete removed and what the core refused, by kind. */
export interface CascadeOutcome {
  profile: boolean;
  bookings: { deleted: number; refused: number };
  bills: { deleted: number; refused: number };
  /** The core's sentence for the first refusal. */
  refusal: string | undefined;
}

const counted = (count: number, noun: string) => (count === 0 ? '' : `${count} ${noun}${count === 1 ? '' : 's'}`);
const joined = (parts: string[]) => parts.filter(Boolean).join(' and ');

/**
 * "Deleted Priya." when everything went; otherwise what went and what the core refused,
 * so that a row that comes back (built from the bills that stayed) is not a surprise.
 */
export function cascadeOutcomeText(name: string, outcome: CascadeOutcome): string {
  const { profile, bookings, bills, refusal } = outcome;
  const refusedCount = bookings.refused + bills.refused;
  if (refusedCount === 0) return `Deleted ${name}.`;
  const rest = joined([counted(bookings.deleted, 'booking'), counted(bills.deleted, 'bill')]);
  let deleted: string;
  if (profile) deleted = `Deleted ${name}’s profile${rest ? ` and ${rest}` : ''}.`;
  else deleted = rest ? `Deleted ${rest} of ${name}.` : `Nothing of ${name} was deleted.`;
  const refused = joined([counted(bookings.refused, 'booking'), counted(bills.refused, 'bill')]);
  return `${deleted} ${refused} ${refusedCount === 1 ? 'was' : 'were'} refused: ${refusal ?? 'the core did not store the change.'}`;
}
