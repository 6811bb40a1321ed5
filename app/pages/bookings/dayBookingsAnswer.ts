// The appointments of the wizard's days as the core finds them, so that opening the wizard reads
// no whole table.
import { isFields, isText } from '../../data/answerFields';
import { decodeAppointment, type Appointment } from '../../data/rows';

export interface DayBookingsAnswer {
  from: string;
  to: string;
  /** Every appointment dated from `from` to `to`, cancelled ones too, in record order. */
  appointments: Appointment[];
}

/** Rows the page cannot read are left out, as the table read leaves them out. */
export function decodeDayBookingsAnswer(value: unknown): DayBookingsAnswer | null {
  if (!isFields(value) || !isText(value.from) || !isText(value.to) || !Array.isArray(value.appointments)) return null;
  const appointments = value.appointments.map(decodeAppointment).filter((row): row is Appointment => row !== null);
  return { from: value.from, to: value.to, appointments };
}

export const dayBookingsPath = (from: string, to: string) =>
  `/api/figures/day-bookings?${new URLSearchParams({ from, to }).toString()}`;
