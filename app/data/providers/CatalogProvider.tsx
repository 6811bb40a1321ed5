import { useMemo, type ReactNode } from 'react';
import { toDateKey } from '../../shell/dates';
import { withNewId } from '../ids';
import type {
  AttendanceRecord,
  AttendanceStatus,
  NewRow,
  Offer,
  Row,
  Service,
  StaffMember,
  StaffStatus,
} from '../rows';
import { decodeAttendanceRecord } from '../rows/attendance';
import { decodeOffer } from '../rows/offers';
import { decodeService } from '../rows/services';
import { decodeStaffMember } from '../rows/staff';
import { useTable, type Refused } from '../useTable';
import { stateContext } from './context';

/** One mark per member and day: the id is made of both. */
export function attendanceId(staffId: string, dateKey: string): string {
  return `attendance-${staffId}-${dateKey}`;
}

export const ATTENDANCE_TO_STAFF_STATUS: Record<AttendanceStatus, StaffStatus> = {
  present: 'available',
  absent: 'absent',
  leave: 'leave',
  'half-day': 'busy',
};

/**
 * Every write shows at once and is undone when the local API refuses it; `onRefused`,
 * where given, then receives the refusal's sentence. Each answers once the store did.
 */
export interface CatalogValue {
  /** Which lists have been read once: figures over a list are whole only after its read. */
  servicesLoaded: boolean;
  staffLoaded: boolean;
  offersLoaded: boolean;
  attendanceLoaded: boolean;
  services: Service[];
  addService: (service: NewRow<Service>, onRefused?: Refused) => Promise<Service | undefined>;
  updateService: (id: string, fields: Partial<Service>, onRefused?: Refused) => Promise<void>;
  deleteService: (id: string, onRefused?: Refused) => Promise<void>;
  staff: StaffMember[];
  addStaff: (member: NewRow<StaffMember>, onRefused?: Refused) => Promise<StaffMember | undefined>;
  updateStaff: (id: string, fields: Partial<StaffMember>, onRefused?: Refused) => Promise<void>;
  deleteStaff: (id: string, onRefused?: Refused) => Promise<void>;
  updateStaffStatus: (id: string, status: StaffStatus, onRefused?: Refused) => Promise<void>;
  offers: Offer[];
  /** A new offer always starts with `timesUsed` 0. */
  addOffer: (
    offer: Omit<NewRow<Offer>, 'timesUsed'> & { timesUsed?: number },
    onRefused?: Refused,
  ) => Promise<Offer | undefined>;
  updateOffer: (id: string, fields: Partial<Offer>, onRefused?: Refused) => Promise<void>;
  deleteOffer: (id: string, onRefused?: Refused) => Promise<void>;
  attendance: AttendanceRecord[];
  markAttendance: (staffId: string, dateKey: string, mark: AttendanceStatus, onRefused?: Refused) => Promise<void>;
}

/**
 * The fields laid over the row. A key given as undefined is removed from the row, so a
 * form that clears a field (a description, a mobile, a salary) passes that key emptied.
 */
export function mergeFields<T extends Row>(row: T, fields: Partial<T>): T {
  const merged: Record<string, unknown> = { ...row, ...fields, id: row.id };
  for (const key of Object.keys(fields)) if (merged[key] === undefined) delete merged[key];
  return merged as T;
}

const [CatalogContext, useCatalog] = stateContext<CatalogValue>('useCatalog', 'CatalogProvider');
export { useCatalog };

export function CatalogProvider({ children }: { children: ReactNode }) {
  const services = useTable<Service>('services', { decode: decodeService });
  const staff = useTable<StaffMember>('staff', { decode: decodeStaffMember });
  const offers = useTable<Offer>('offers', { decode: decodeOffer });
  const attendance = useTable<AttendanceRecord>('attendance', { decode: decodeAttendanceRecord });

  const value = useMemo<CatalogValue>(() => {
    const updateStaffStatus = (id: string, status: StaffStatus, onRefused?: Refused) =>
      staff.update(id, { status }, onRefused);
    return {
      servicesLoaded: services.loaded,
      staffLoaded: staff.loaded,
      offersLoaded: offers.loaded,
      attendanceLoaded: attendance.loaded,
      services: services.items,
      addService: (service, onRefused) => services.create(withNewId<Service>('svc', service, services.current), onRefused),
      updateService: (id, fields, onRefused) => services.update(id, (row) => mergeFields(row, fields), onRefused),
      deleteService: (id, onRefused) => services.remove(id, onRefused),

      staff: staff.items,
      addStaff: (member, onRefused) => staff.create(withNewId<StaffMember>('st', member, staff.current), onRefused),
      updateStaff: (id, fields, onRefused) => staff.update(id, (row) => mergeFields(row, fields), onRefused),
      deleteStaff: (id, onRefused) => staff.remove(id, onRefused),
      updateStaffStatus,

      offers: offers.items,
      addOffer: (offer, onRefused) =>
        offers.create(withNewId<Offer>('off', { ...offer, timesUsed: 0 }, offers.current), onRefused),
      updateOffer: (id, fields, onRefused) => {
        const timesUsed = offers.current().find((offer) => offer.id === id)?.timesUsed ?? 0;
        return offers.update(id, (row) => mergeFields(row, { ...fields, timesUsed }), onRefused);
      },
      deleteOffer: (id, onRefused) => offers.remove(id, onRefused),

      attendance: attendance.items,
      markAttendance: async (staffId, dateKey, mark, onRefused) => {
        // The list of this moment, so that two quick marks of one day never create twice.
        const existing = attendance.current().find((record) => record.staffId === staffId && record.date === dateKey);
        const writes: Promise<unknown>[] = [
          existing
            ? attendance.update(existing.id, { status: mark }, onRefused)
            : attendance.create({ id: attendanceId(staffId, dateKey), staffId, date: dateKey, status: mark }, onRefused),
        ];
        // Two independent writes: a refusal of one leaves the other.
        if (dateKey === toDateKey(new Date())) {
          writes.push(updateStaffStatus(staffId, ATTENDANCE_TO_STAFF_STATUS[mark], onRefused));
        }
        await Promise.all(writes);
      },
    };
  }, [services, staff, offers, attendance]);

  return <CatalogContext.Provider value={value}>{children}</CatalogContext.Provider>;
}
