// Pure rules of the booking wizard: what is chosen, what it costs, who is free, when a step may go on.
import type { Service, StaffMember } from '../../data/rows';
import { toDateKey } from '../../shell/dates';
import { chargedPrice } from '../catalog/services';
import { isBookableStylist } from '../catalog/staff';
import { dayLongMonth } from './bookingDates';
import type { Appointment, BookedAppointment, PaymentMethod, PaymentStatus } from './appointment';

/** The fields of a service that a booking reads. */
export type BookableService = Pick<Service, 'id' | 'name' | 'price' | 'offerPrice' | 'durationMinutes' | 'enabled'>;

/** The fields of a staff member that a booking reads. */
export type BookableStylist = Pick<StaffMember, 'id' | 'name' | 'role' | 'status'>;

export const BOOKING_STEPS = ['Select Service', 'Date & Time', 'Select Stylist', 'Payment', 'Confirm'] as const;
export const LAST_STEP = BOOKING_STEPS.length - 1;
export const OFFERED_DAY_COUNT = 14;

export interface BookingChoices {
  customerName: string;
  phone: string;
  village: string;
  serviceIds: ReadonlySet<string>;
  day: string | null;
  slot: string | null;
  stylistId: string | null;
  paymentMethod: PaymentMethod;
  paymentStatus: PaymentStatus;
}

export interface ServiceSelection<S extends BookableService> {
  /** In catalogue order, not the order of choosing. */
  services: S[];
  total: number;
  durationMinutes: number;
  /** The names joined by ", ". */
  text: string;
}

export function selectionOf<S extends BookableService>(catalogue: readonly S[], ids: ReadonlySet<string>): ServiceSelection<S> {
  const services = catalogue.filter((service) => ids.has(service.id));
  return {
    services,
    total: services.reduce((sum, service) => sum + chargedPrice(service), 0),
    durationMinutes: services.reduce((sum, service) => sum + service.durationMinutes, 0),
    text: services.map((service) => service.name).join(', '),
  };
}

const slotKey = (day: string, slot: string) => `${day} ${slot}`;

/**
 * The stylist names booked at each slot of the offered days, by every appointment that is
 * not cancelled (a no-show still holds its slot). Built once per list, so a choice of day
 * or slot is a lookup; only the offered days are kept, so that years of past appointments
 * cost one look each and no room. `except`: the id of a booking that holds no slot here (the
 * one being made, already sent).
 */
export function bookedNamesBySlot(
  appointments: readonly Appointment[],
  days: readonly string[],
  except: string | null = null,
): Map<string, string[]> {
  const offered = new Set<unknown>(days);
  const index = new Map<string, string[]>();
  for (const appointment of appointments) {
    const { date, time, stylist, status } = appointment;
    if (status === 'cancelled' || !offered.has(date) || appointment.id === except) continue;
    const key = slotKey(date, time);
    const names = index.get(key);
    if (names) names.push(stylist);
    else index.set(key, [stylist]);
  }
  return index;
}

/**
 * The ids taken at the day and slot: for each booked name, the first staff
 * member of exactly that name. Only the same day and slot count, however long
 * the visit; a name that matches nobody ("Any") takes nobody.
 */
export function takenStylistIds(
  booked: ReadonlyMap<string, readonly string[]>,
  staff: readonly BookableStylist[],
  day: string | null,
  slot: string | null,
): Set<string> {
  const taken = new Set<string>();
  if (day === null || slot === null) return taken;
  for (const name of booked.get(slotKey(day, slot)) ?? []) {
    const member = staff.find((row) => row.name === name);
    if (member) taken.add(member.id);
  }
  return taken;
}

/** Available members who are not taken, in staff order. */
export function freeStylists<T extends BookableStylist>(staff: readonly T[], taken: ReadonlySet<string>): T[] {
  return staff.filter((member) => isBookableStylist(member) && !taken.has(member.id));
}

/** Today and the 13 local calendar days after it, as date keys. */
export function offeredDays(today: Date): string[] {
  return Array.from({ length: OFFERED_DAY_COUNT }, (_, i) =>
    toDateKey(new Date(today.getFullYear(), today.getMonth(), today.getDate() + i)),
  );
}

export function canContinue(step: number, choices: BookingChoices, chosenServiceCount: number): boolean {
  switch (step) {
    case 0:
      return (
        choices.customerName.trim() !== '' &&
        choices.phone.trim() !== '' &&
        choices.village.trim() !== '' &&
        chosenServiceCount > 0
      );
    case 1:
      return choices.day !== null && choices.slot !== null;
    case 2:
      return choices.stylistId !== null;
    case 3:
      return choices.paymentMethod !== 'online' || choices.paymentStatus === 'paid';
    default:
      return false;
  }
}

/** The appointment that "Confirm Appointment" stores. */
export function bookedAppointment(
  choices: BookingChoices & { day: string; slot: string },
  selection: ServiceSelection<BookableService>,
  stylist: BookableStylist,
): BookedAppointment {
  return {
    clientName: choices.customerName.trim(),
    mobile: choices.phone.trim(),
    village: choices.village.trim(),
    service: selection.text,
    stylist: stylist.name,
    date: choices.day,
    time: choices.slot,
    durationMinutes: selection.durationMinutes,
    price: selection.total,
    status: 'confirmed',
    paymentMethod: choices.paymentMethod,
    paymentStatus: choices.paymentStatus,
  };
}

/** The WhatsApp text that confirms a booking to the customer. */
export function confirmationMessage(customerName: string, salonName: string, day: string, slot: string, stylistName: string): string {
  return `Hi ${customerName.trim()}, your appointment at ${salonName} is confirmed for ${dayLongMonth(day)} at ${slot} with ${stylistName}.`;
}
