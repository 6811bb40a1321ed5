import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { Appointment, AppointmentStatus, NewRow, PaymentMethod, PaymentStatus } from '../rows';
import { decodeAppointment } from '../rows/appointments';
import { useTable } from '../useTable';
import { stateContext } from './context';

export const APPOINTMENTS_POLL_MS = 20_000;

export interface AppointmentsValue {
  appointments: Appointment[];
  /** The list has been read once: figures over it are whole. */
  appointmentsLoaded: boolean;
  addAppointment: (appointment: NewRow<Appointment>) => void;
  updateAppointmentStatus: (id: string, status: AppointmentStatus) => void;
  updateAppointmentPayment: (id: string, paymentMethod: PaymentMethod, paymentStatus: PaymentStatus) => void;
  deleteAppointment: (id: string) => void;
}

const [AppointmentsContext, useAppointments] = stateContext<AppointmentsValue>(
  'useAppointments',
  'AppointmentsProvider',
);
export { useAppointments };

export function AppointmentsProvider({ children }: { children: ReactNode }) {
  const table = useTable<Appointment>('appointments', { pollMs: APPOINTMENTS_POLL_MS, decode: decodeAppointment });
  const { items, loaded, create, update, remove, current } = table;
  const value = useMemo<AppointmentsValue>(
    () => ({
      appointments: items,
      appointmentsLoaded: loaded,
      addAppointment: (appointment) => void create(withNewId<Appointment>('ap', appointment, current)),
      updateAppointmentStatus: (id, status) => void update(id, { status }),
      updateAppointmentPayment: (id, paymentMethod, paymentStatus) => void update(id, { paymentMethod, paymentStatus }),
      deleteAppointment: (id) => void remove(id),
    }),
    [items, loaded, create, update, remove, current],
  );
  return <AppointmentsContext.Provider value={value}>{children}</AppointmentsContext.Provider>;
}
