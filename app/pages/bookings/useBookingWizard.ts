// State and commands of the booking wizard; the components only show them.
import { useMemo, useReducer, useState } from 'react';
import { APPOINTMENT_ID_PREFIX, APPOINTMENTS_POLL_MS, useAppointmentsAsRead } from '../../data/providers/AppointmentsProvider';
import { useCatalog } from '../../data/providers/CatalogProvider';
import { useSettings } from '../../data/providers/SettingsProvider';
import { useWhatsAppSending } from '../../data/providers/WhatsAppLogProvider';
import { newRowId } from '../../data/ids';
import type { Appointment } from '../../data/rows';
import { useFigures } from '../../data/useFigures';
import { isServiceEnabled } from '../catalog/services';
import type { PaymentMethod } from './appointment';
import {
  bookedAppointment,
  bookedNamesBySlot,
  canContinue,
  confirmationMessage,
  freeStylists,
  LAST_STEP,
  offeredDays,
  selectionOf,
  takenStylistIds,
  type BookingChoices,
} from './bookingRules';
import { dayBookingsPath, decodeDayBookingsAnswer } from './dayBookingsAnswer';

const BOOKING_TABLES = ['appointments'];
// Until the core answers, as while the whole table was not read yet: nobody is taken.
const NOT_READ_YET: Appointment[] = [];

export const BOOKING_NOT_STORED = 'The booking could not be saved. Please try again.';

export interface OnlinePaymentRequest {
  amount: number;
  receipt: string;
  customerName: string;
  customerContact: string;
}
export type StartOnlinePayment = (request: OnlinePaymentRequest) => Promise<{ ok: boolean; message: string }>;

export interface WizardState extends BookingChoices {
  step: number;
  paymentMessage: string | null;
  paying: boolean;
  /** While the core is asked to store the booking. */
  confirming: boolean;
  /** The core's sentence when it refused the booking (a time just taken, say). */
  confirmError: string | null;
  booked: boolean;
  /**
   * The id the booking is stored under, from the first "Confirm Appointment" on: a retry after
   * a lost answer sends it again, so that the booking is stored once.
   */
  bookingId: string | null;
}

export const INITIAL_WIZARD: WizardState = {
  step: 0,
  customerName: '',
  phone: '',
  village: '',
  serviceIds: new Set(),
  day: null,
  slot: null,
  stylistId: null,
  paymentMethod: 'cash',
  paymentStatus: 'pending',
  paymentMessage: null,
  paying: false,
  confirming: false,
  confirmError: null,
  booked: false,
  bookingId: null,
};

type Action =
  | { type: 'field'; field: 'customerName' | 'phone' | 'village'; text: string }
  | { type: 'toggleService'; id: string }
  /** `stylistFree`: whether the chosen stylist is free at the day and slot chosen with it. */
  | { type: 'day'; day: string; stylistFree: boolean }
  | { type: 'slot'; slot: string; stylistFree: boolean }
  | { type: 'stylist'; id: string }
  | { type: 'method'; method: PaymentMethod }
  | { type: 'payStarted' }
  | { type: 'payEnded'; ok: boolean; message: string }
  | { type: 'next' }
  | { type: 'back' }
  | { type: 'confirmStarted'; id: string }
  | { type: 'confirmRefused'; message: string }
  | { type: 'booked' }
  | { type: 'reset' };

export function wizardReducer(state: WizardState, action: Action): WizardState {
  switch (action.type) {
    case 'field':
      return { ...state, [action.field]: action.text };
    case 'toggleService': {
      const serviceIds = new Set(state.serviceIds);
      if (!serviceIds.delete(action.id)) serviceIds.add(action.id);
      return { ...state, serviceIds };
    }
    // A stylist chosen for one time is let go at a time she is taken.
    case 'day':
      return { ...state, day: action.day, stylistId: action.stylistFree ? state.stylistId : null };
    case 'slot':
      return { ...state, slot: action.slot, stylistId: action.stylistFree ? state.stylistId : null };
    case 'stylist':
      return { ...state, stylistId: action.id };
    case 'method':
      return {
        ...state,
        paymentMethod: action.method,
        paymentMessage: null,
        paymentStatus: action.method === 'online' ? state.paymentStatus : 'pending',
      };
    case 'payStarted':
      return { ...state, paying: true, paymentMessage: null };
    case 'payEnded':
      return { ...state, paying: false, paymentMessage: action.message, paymentStatus: action.ok ? 'paid' : state.paymentStatus };
    case 'next':
      return { ...state, step: Math.min(state.step + 1, LAST_STEP) };
    case 'back':
      return { ...state, step: Math.max(state.step - 1, 0), confirmError: null };
    case 'confirmStarted':
      return { ...state, confirming: true, confirmError: null, bookingId: action.id };
    case 'confirmRefused':
      return { ...state, confirming: false, confirmError: action.message };
    case 'booked':
      return { ...state, confirming: false, booked: true };
    case 'reset':
      return INITIAL_WIZARD;
  }
}

export function useBookingWizard(startOnlinePayment: StartOnlinePayment) {
  const { addAppointment } = useAppointmentsAsRead();
  const { services, staff } = useCatalog();
  const { settings } = useSettings();
  const { sendAndLog } = useWhatsAppSending();
  const [state, dispatch] = useReducer(wizardReducer, INITIAL_WIZARD);
  // Fixed when the wizard is first shown: they do not move at midnight or on a new booking.
  const [days] = useState(() => offeredDays(new Date()));
  // Only the offered days' bookings, read again when a booking is stored here or elsewhere.
  const [path] = useState(() => dayBookingsPath(days[0] ?? '', days[days.length - 1] ?? ''));
  const { answer } = useFigures(path, decodeDayBookingsAnswer, { tables: BOOKING_TABLES, pollMs: APPOINTMENTS_POLL_MS });
  const appointments = answer?.appointments ?? NOT_READ_YET;

  const selection = useMemo(() => selectionOf(services, state.serviceIds), [services, state.serviceIds]);
  const offeredServices = useMemo(() => services.filter(isServiceEnabled), [services]);
  // Rebuilt only when the list changes; each choice of day or slot is then a lookup. The
  // wizard's own booking, once sent, holds no time against itself.
  const booked = useMemo(() => bookedNamesBySlot(appointments, days, state.bookingId), [appointments, days, state.bookingId]);
  const free = useMemo(
    () => freeStylists(staff, takenStylistIds(booked, staff, state.day, state.slot)),
    [booked, staff, state.day, state.slot],
  );
  // Only a stylist free at the chosen time counts as chosen: one booked there meanwhile is not.
  const stylist = free.find((member) => member.id === state.stylistId) ?? null;
  const choices = { ...state, stylistId: stylist?.id ?? null };
  const freeAt = (day: string | null, slot: string | null) =>
    state.stylistId === null || freeStylists(staff, takenStylistIds(booked, staff, day, slot)).some((m) => m.id === state.stylistId);

  const pay = async () => {
    if (selection.services.length === 0) return;
    dispatch({ type: 'payStarted' });
    const result = await startOnlinePayment({
      amount: selection.total,
      receipt: `booking-${Date.now()}`,
      customerName: state.customerName.trim() || 'Customer',
      customerContact: state.phone.trim(),
    });
    dispatch({ type: 'payEnded', ok: result.ok, message: result.message });
  };

  const confirm = async () => {
    const { day, slot } = state;
    if (state.confirming || selection.services.length === 0 || !stylist || day === null || slot === null) return;
    // Ids carry the time they were made, so the rows at hand are the ones a new id could meet;
    // the core refuses any other it meets.
    const id = state.bookingId ?? newRowId(APPOINTMENT_ID_PREFIX, (candidate) => appointments.some((row) => row.id === candidate));
    dispatch({ type: 'confirmStarted', id });
    // Waited for, so that a refusal (a guest's time just taken) is told on this step with
    // everything typed kept, and no confirmation goes out for a booking that was not stored.
    let refusal = BOOKING_NOT_STORED;
    const stored = await addAppointment(
      bookedAppointment({ ...state, day, slot }, selection, stylist),
      (sentence) => {
        refusal = sentence;
      },
      id,
    );
    if (stored === undefined) {
      dispatch({ type: 'confirmRefused', message: refusal });
      return;
    }
    void sendAndLog({
      to: state.phone.trim(),
      customerName: state.customerName.trim(),
      type: 'appointment-confirmation',
      message: confirmationMessage(state.customerName, settings.salonName, day, slot, stylist.name),
    });
    // The hand-over is not waited for.
    dispatch({ type: 'booked' });
  };

  return {
    state,
    days,
    offeredServices,
    selection,
    freeStylists: free,
    staffCount: staff.length,
    stylist,
    canContinue: canContinue(state.step, choices, selection.services.length),
    showSuccess: state.booked && selection.services.length > 0 && stylist !== null,
    setField: (field: 'customerName' | 'phone' | 'village', text: string) => dispatch({ type: 'field', field, text }),
    toggleService: (id: string) => dispatch({ type: 'toggleService', id }),
    chooseDay: (day: string) => dispatch({ type: 'day', day, stylistFree: freeAt(day, state.slot) }),
    chooseSlot: (slot: string) => dispatch({ type: 'slot', slot, stylistFree: freeAt(state.day, slot) }),
    chooseStylist: (id: string) => dispatch({ type: 'stylist', id }),
    chooseMethod: (method: PaymentMethod) => dispatch({ type: 'method', method }),
    pay,
    next: () => dispatch({ type: 'next' }),
    back: () => dispatch({ type: 'back' }),
    confirm,
    reset: () => dispatch({ type: 'reset' }),
  };
}

export type BookingWizardModel = ReturnType<typeof useBookingWizard>;
