// State and commands of the booking wizard; the components only show them.
import { useMemo, useReducer, useState } from 'react';
import { useAppointments } from '../../data/providers/AppointmentsProvider';
import { useCatalog } from '../../data/providers/CatalogProvider';
import { useSettings } from '../../data/providers/SettingsProvider';
import { useWhatsAppLog } from '../../data/providers/WhatsAppLogProvider';
import { refusalOf } from '../../data/refusalOf';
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
  booked: boolean;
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
  booked: false,
};

type Action =
  | { type: 'field'; field: 'customerName' | 'phone' | 'village'; text: string }
  | { type: 'toggleService'; id: string }
  | { type: 'day'; day: string }
  | { type: 'slot'; slot: string }
  | { type: 'stylist'; id: string }
  | { type: 'method'; method: PaymentMethod }
  | { type: 'payStarted' }
  | { type: 'payEnded'; ok: boolean; message: string }
  | { type: 'next' }
  | { type: 'back' }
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
    case 'day':
      return { ...state, day: action.day };
    case 'slot':
      return { ...state, slot: action.slot };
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
      return { ...state, step: Math.max(state.step - 1, 0) };
    case 'booked':
      return { ...state, booked: true };
    case 'reset':
      return INITIAL_WIZARD;
  }
}

export function useBookingWizard(startOnlinePayment: StartOnlinePayment) {
  const { appointments, addAppointment } = useAppointments();
  const { services, staff } = useCatalog();
  const { settings } = useSettings();
  const { sendAndLog } = useWhatsAppLog();
  const [state, dispatch] = useReducer(wizardReducer, INITIAL_WIZARD);
  // Fixed when the wizard is first shown: they do not move at midnight or on a new booking.
  const [days] = useState(() => offeredDays(new Date()));

  const selection = useMemo(() => selectionOf(services, state.serviceIds), [services, state.serviceIds]);
  const offeredServices = useMemo(() => services.filter(isServiceEnabled), [services]);
  // Rebuilt only when the list changes; each choice of day or slot is then a lookup.
  const booked = useMemo(() => bookedNamesBySlot(appointments), [appointments]);
  const free = useMemo(
    () => freeStylists(staff, takenStylistIds(booked, staff, state.day, state.slot)),
    [booked, staff, state.day, state.slot],
  );
  const stylist = staff.find((member) => member.id === state.stylistId) ?? null;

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

  // The core's sentence when it refused the booking; the wizard then stays on the last step.
  const [refusal, setRefusal] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);

  const confirm = async () => {
    const { day, slot } = state;
    if (confirming || selection.services.length === 0 || !stylist || day === null || slot === null) return;
    setConfirming(true);
    setRefusal(null);
    // Confirmed, and the customer told so, only once the booking is stored.
    const refused = await refusalOf((onRefused) => addAppointment(bookedAppointment({ ...state, day, slot }, selection, stylist), onRefused));
    setConfirming(false);
    if (refused !== undefined) {
      setRefusal(refused);
      return;
    }
    void sendAndLog({
      to: state.phone.trim(),
      customerName: state.customerName.trim(),
      type: 'appointment-confirmation',
      message: confirmationMessage(state.customerName, settings.salonName, day, slot, stylist.name),
    });
    // The hand-over is not waited for; its outcome is in the message log.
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
    canContinue: canContinue(state.step, state, selection.services.length),
    showSuccess: state.booked && selection.services.length > 0 && stylist !== null,
    setField: (field: 'customerName' | 'phone' | 'village', text: string) => dispatch({ type: 'field', field, text }),
    toggleService: (id: string) => dispatch({ type: 'toggleService', id }),
    chooseDay: (day: string) => dispatch({ type: 'day', day }),
    chooseSlot: (slot: string) => dispatch({ type: 'slot', slot }),
    chooseStylist: (id: string) => dispatch({ type: 'stylist', id }),
    chooseMethod: (method: PaymentMethod) => dispatch({ type: 'method', method }),
    pay,
    next: () => dispatch({ type: 'next' }),
    back: () => {
      setRefusal(null);
      dispatch({ type: 'back' });
    },
    confirm,
    confirming,
    refusal,
    reset: () => dispatch({ type: 'reset' }),
  };
}

export type BookingWizardModel = ReturnType<typeof useBookingWizard>;
