import { useMemo, type ReactNode } from 'react';
import { toDateKey } from '../../shell/dates';
import { withNewId } from '../ids';
import type {
  AttendanceRecord,
  AttendanceStatus,
  NewRow,
  Offer,
  Service,
  StaffMember,
  StaffStatus,
} from '../rows';
import { decodeAttendanceRecord } from '../rows/attendance';
import { decodeOffer } from '../rows/offers';
import { decodeService } from '../rows/services';
import { decodeStaffMember } from '../rows/staff';
import { useTable } from '../useTable';
import { stateContext } from './context';

export const ATTENDANCE_TO_STAFF_STATUS: Record<AttendanceStatus, StaffStatus> = {
  present: 'available',
  absent: 'absent',
  leave: 'leave',
  'half-day': 'busy',
};

export interface CatalogValue {
  services: Service[];
  addService: (service: NewRow<Service>) => Promise<Service | undefined>;
  updateService: (id: string, fields: Partial<Service>) => void;
  deleteService: (id: string) => void;
  staff: StaffMember[];
  addStaff: (member: NewRow<StaffMember>) => Promise<StaffMember | undefined>;
  updateStaff: (id: string, fields: Partial<StaffMember>) => void;
  deleteStaff: (id: string) => void;
  updateStaffStatus: (id: string, status: StaffStatus) => void;
  offers: Offer[];
  /** A new offer always starts with `timesUsed` 0. */
  addOffer: (offer: Omit<NewRow<Offer>, 'timesUsed'> & { timesUsed?: number }) => Promise<Offer | undefined>;
  updateOffer: (id: string, fields: Partial<Offer>) => void;
  deleteOffer: (id: string) => void;
  attendance: AttendanceRecord[];
  markAttendance: (staffId: string, dateKey: string, mark: AttendanceStatus) => void;
}

const [CatalogContext, useCatalog] = stateContext<CatalogValue>('useCatalog', 'CatalogProvider');
export { useCatalog };

export function CatalogProvider({ children }: { children: ReactNode }) {
  const services = useTable<Service>('services', { decode: decodeService });
  const staff = useTable<StaffMember>('staff', { decode: decodeStaffMember });
  const offers = useTable<Offer>('offers', { decode: decodeOffer });
  const attendance = useTable<AttendanceRecord>('attendance', { decode: decodeAttendanceRecord });

  const value = useMemo<CatalogValue>(() => {
    const updateStaffStatus = (id: string, status: StaffStatus) => void staff.update(id, { status });
    return {
      services: services.items,
      addService: (service) => services.create(withNewId<Service>('svc', service, services.current)),
      updateService: (id, fields) => void services.update(id, { ...fields, id }),
      deleteService: (id) => void services.remove(id),

      staff: staff.items,
      addStaff: (member) => staff.create(withNewId<StaffMember>('st', member, staff.current)),
      updateStaff: (id, fields) => void staff.update(id, { ...fields, id }),
      deleteStaff: (id) => void staff.remove(id),
      updateStaffStatus,

      offers: offers.items,
      addOffer: (offer) => offers.create(withNewId<Offer>('off', { ...offer, timesUsed: 0 }, offers.current)),
      updateOffer: (id, fields) => {
        const timesUsed = offers.current().find((offer) => offer.id === id)?.timesUsed ?? 0;
        void offers.update(id, { ...fields, id, timesUsed });
      },
      deleteOffer: (id) => void offers.remove(id),

      attendance: attendance.items,
      markAttendance: (staffId, dateKey, mark) => {
        // The list of this moment, so that two quick marks of one day never create twice.
        const existing = attendance.current().find((record) => record.staffId === staffId && record.date === dateKey);
        if (existing) {
          void attendance.update(existing.id, { status: mark });
        } else {
          void attendance.create({ id: `attendance-${staffId}-${dateKey}`, staffId, date: dateKey, status: mark });
        }
        if (dateKey === toDateKey(new Date())) updateStaffStatus(staffId, ATTENDANCE_TO_STAFF_STATUS[mark]);
      },
    };
  }, [services, staff, offers, attendance]);

  return <CatalogContext.Provider value={value}>{children}</CatalogContext.Provider>;
}
