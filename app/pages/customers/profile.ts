import type { Appointment, AppointmentStatus, Bill, PaymentStatus } from '../../data/rows';

export interface VisitEntry {
  key: string;
  kind: 'appointment' | 'bill';
  title: string;
  amount: number;
  /** A date key, or empty text. */
  date: string;
  meta: string;
  status?: AppointmentStatus;
  paymentStatus?: PaymentStatus;
}

export interface CustomerProfile {
  visits: number;
  spend: number;
  bills: number;
  /** The earliest date key of the customer's appointments and bills. */
  customerSince?: string;
  timeline: VisitEntry[];
}

const billTitle = (bill: Bill) =>
  bill.items.map((item) => item.serviceName).join(', ') || 'Bill';

const collator = new Intl.Collator();

/** Appointments first, then bills, newest first; entries without a date last. */
export function buildVisitTimeline(appointments: readonly Appointment[], bills: readonly Bill[]): VisitEntry[] {
  const entries: VisitEntry[] = [
    ...appointments.map((appointment): VisitEntry => {
      const entry: VisitEntry = {
        key: `appt-${appointment.id}`,
        kind: 'appointment',
        title: appointment.service,
        amount: appointment.price,
        date: appointment.date,
        meta: appointment.stylist,
        status: appointment.status,
      };
      if (appointment.paymentStatus) entry.paymentStatus = appointment.paymentStatus;
      return entry;
    }),
    ...bills.map(
      (bill): VisitEntry => ({
        key: `bill-${bill.id}`,
        kind: 'bill',
        title: billTitle(bill),
        amount: bill.totalAmount,
        date: bill.date.slice(0, 10),
        meta: bill.paymentMethod.toUpperCase(),
        paymentStatus: bill.paymentStatus,
      }),
    ),
  ];
  return entries.sort((a, b) => collator.compare(b.date, a.date));
}

/** The drawer finds a customer's history by the mobile number alone. */
export function customerProfile(mobile: string, appointments: readonly Appointment[], bills: readonly Bill[]): CustomerProfile {
  const theirAppointments = appointments.filter((appointment) => appointment.mobile === mobile);
  const theirBills = bills.filter((bill) => bill.mobile === mobile);
  const days = [
    ...theirAppointments.map((appointment) => appointment.date),
    ...theirBills.map((bill) => bill.date.slice(0, 10)),
  ].filter((day) => day !== '');
  const profile: CustomerProfile = {
    visits: theirAppointments.length,
    spend:
      theirBills.reduce((sum, bill) => sum + bill.totalAmount, 0) +
      theirAppointments.reduce((sum, appointment) => sum + appointment.price, 0),
    bills: theirBills.length,
    timeline: buildVisitTimeline(theirAppointments, theirBills),
  };
  const since = days.reduce<string | undefined>((earliest, day) => (earliest === undefined || day < earliest ? day : earliest), undefined);
  if (since !== undefined) profile.customerSince = since;
  return profile;
}

export const thankYouMessage = (name: string) => `Hi ${name}, thanks for being a valued customer!`;
