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
