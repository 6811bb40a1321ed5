import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { Appointment, AppointmentStatus, NewRow, PaymentMethod, PaymentStatus } from '../rows';
import { decodeAppointment } from '../rows/appointments';
import { useTable, type Refused } from '../useTable';
import { stateContext } from './context';

export const APPOINTMENTS_POLL_MS = 20_000;

export interface AppointmentsValue {
  appointments: Appointment[];
  addAppointment: (appointment: NewRow<Appointment>) => void;
  updateAppointmentStatus: (id: string, status: AppointmentStatus) => void;
  updateAppointmentPayment: (id: string, paymentMethod: PaymentMethod, paymentStatus: PaymentStatus) => void;
  /** Answers once the store did; a refusal puts the row back and reaches `onRefused`. */
  deleteAppointment: (id: string, onRefused?: Refused) => Promise<void>;
}

const [AppointmentsContext, useAppointments] = stateContext<AppointmentsValue>(
  'useAppointments',
  'AppointmentsProvider',
);
export { useAppointments };

export function AppointmentsProvider({ children }: { children: ReactNode }) {
  const table = useTable<Appointment>('appointments', { pollMs: APPOINTMENTS_POLL_MS, decode: decodeAppointment });
  const { items, create, update, remove, current } = table;
  const value = useMemo<AppointmentsValue>(
    () => ({
      appointments: items,
      addAppointment: (appointment) => void create(withNewId<Appointment>('ap', appointment, current)),
      updateAppointmentStatus: (id, status) => void update(id, { status }),
      updateAppointmentPayment: (id, paymentMethod, paymentStatus) => void update(id, { paymentMethod, paymentStatus }),
      deleteAppointment: (id, onRefused) => remove(id, onRefused),
    }),
    [items, create, update, remove, current],
  );
  return <AppointmentsContext.Provider value={value}>{children}</AppointmentsContext.Provider>;
}
