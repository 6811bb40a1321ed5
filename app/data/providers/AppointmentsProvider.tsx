import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { Appointment, AppointmentStatus, NewRow, PaymentMethod, PaymentStatus } from '../rows';
import { decodeAppointment } from '../rows/appointments';
import { useTable, type Refused } from '../useTable';
import { stateContext } from './context';

export const APPOINTMENTS_POLL_MS = 20_000;

export interface AppointmentsValue {
  appointments: Appointment[];
  /** Answers whether the core stored it; a refusal's sentence goes to `onRefused`. */
  addAppointment: (appointment: NewRow<Appointment>, onRefused?: Refused) => Promise<boolean>;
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
  const { items, create, update, remove, current } = table;
  const value = useMemo<AppointmentsValue>(
    () => ({
      appointments: items,
      addAppointment: async (appointment, onRefused) =>
        (await create(withNewId<Appointment>('ap', appointment, current), onRefused)) !== undefined,
      updateAppointmentStatus: (id, status) => void update(id, { status }),
      updateAppointmentPayment: (id, paymentMethod, paymentStatus) => void update(id, { paymentMethod, paymentStatus }),
      deleteAppointment: (id) => void remove(id),
    }),
    [items, create, update, remove, current],
  );
  return <AppointmentsContext.Provider value={value}>{children}</AppointmentsContext.Provider>;
}
