import { useMemo } from 'react';
import { useUsers } from '../../auth/UsersProvider';
import { useAppointments } from '../../data/providers/AppointmentsProvider';
import type { Appointment } from '../../data/rows';

/** Latest day first, then the greater slot label first, as text; equal rows keep their order. */
const descending = (a: string, b: string) => (a < b ? 1 : a > b ? -1 : 0);

export function sortBookings(rows: readonly Appointment[]): Appointment[] {
  return [...rows].sort((a, b) => descending(a.date, b.date) || descending(a.time, b.time));
}

/**
 * The bookings the portal may show. Without a session none: the provider still holds the ones
 * booked on this computer, and one customer's name and mobile must not reach the next.
 */
export function usePortalBookings(): Appointment[] {
  const { currentUser } = useUsers();
  const { appointments } = useAppointments();
  return useMemo(() => (currentUser ? sortBookings(appointments) : []), [currentUser, appointments]);
}
