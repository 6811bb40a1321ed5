import { useMemo, type ReactNode } from 'react';
import { withIdOrNew } from '../ids';
import type { Appointment, AppointmentStatus, NewRow, PaymentMethod, PaymentStatus } from '../rows';
import { decodeAppointment } from '../rows/appointments';
import { useTable, type Refused } from '../useTable';
import { stateContext, type OnDemand } from './context';

export const APPOINTMENTS_POLL_MS = 20_000;
export const APPOINTMENT_ID_PREFIX = 'ap';

/** Every write shows at once and is undone when refused; `onRefused` hears the core's sentence. */
export interface AppointmentsValue {
  appointments: Appointment[];
  /** The list has been read once: figures over it are whole. */
  appointmentsLoaded: boolean;
  /** The stored appointment, or nothing when refused. `id`: that of an earlier try of it. */
  addAppointment: (appointment: NewRow<Appointment>, onRefused?: Refused, id?: string) => Promise<Appointment | undefined>;
  updateAppointmentStatus: (id: string, status: AppointmentStatus, onRefused?: Refused) => Promise<void>;
  updateAppointmentPayment: (
    id: string,
    paymentMethod: PaymentMethod,
    paymentStatus: PaymentStatus,
    onRefused?: Refused,
  ) => Promise<void>;
  deleteAppointment: (id: string, onRefused?: Refused) => Promise<void>;
}

const [AppointmentsContext, useAppointments, useAppointmentsAsRead] = stateContext<AppointmentsValue>(
  'useAppointments',
  'AppointmentsProvider',
);
// The list as read so far, for a caller that should not be the reason it is read.
export { useAppointments, useAppointmentsAsRead };

export function AppointmentsProvider({ children }: { children: ReactNode }) {
  const table = useTable<Appointment>('appointments', { onDemand: true, pollMs: APPOINTMENTS_POLL_MS, decode: decodeAppointment });
  const { items, loaded, create, update, remove, current, demand } = table;
  const value = useMemo<AppointmentsValue & OnDemand>(
    () => ({
      demand,
      appointments: items,
      appointmentsLoaded: loaded,
      addAppointment: (appointment, onRefused, id) =>
        create(withIdOrNew<Appointment>(APPOINTMENT_ID_PREFIX, appointment, current, id), onRefused),
      updateAppointmentStatus: (id, status, onRefused) => update(id, { status }, onRefused),
      updateAppointmentPayment: (id, paymentMethod, paymentStatus, onRefused) =>
        update(id, { paymentMethod, paymentStatus }, onRefused),
      deleteAppointment: (id, onRefused) => remove(id, onRefused),
    }),
    [items, loaded, create, update, remove, current, demand],
  );
  return <AppointmentsContext.Provider value={value}>{children}</AppointmentsContext.Provider>;
}
