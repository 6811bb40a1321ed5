import { useCallback, useEffect, useRef, useState } from 'react';
import { useAppointmentsAsRead } from '../../data/providers/AppointmentsProvider';
import { useBillingAsRead } from '../../data/providers/BillingProvider';
import { demandOf } from '../../data/providers/context';
import { useCustomersAsRead } from '../../data/providers/CustomersProvider';
import { refusalOf } from '../../data/refusalOf';
import type { Appointment, Bill } from '../../data/rows';
import { readAnswer } from '../../data/useFigures';
import type { Refused } from '../../data/useTable';
import { confirmAction } from '../../shell/confirmAction';
import { useLatest, useToast } from '../../ui';
import { cascadeOf, cascadeOutcomeText, deleteQuestion } from './cascade';
import type { CustomerRow, CustomerSegment } from './customerList';
import { customerHistoryPath, decodeCustomerHistoryAnswer, historyRows } from './customersAnswers';
import { useCustomersWindow } from './useCustomersWindow';

const NO_COUNTS: Record<CustomerSegment, number> = { all: 0, new: 0, returning: 0, 'high-value': 0 };

/** One customer's appointments and bills, as the core finds them by the mobile number; null when it did not answer. */
export async function historyOf(mobile: string): Promise<{ appointments: Appointment[]; bills: Bill[] } | null> {
  const answer = await readAnswer(customerHistoryPath(mobile), decodeCustomerHistoryAnswer);
  if (answer === null || answer.mobile !== mobile) return null;
  return historyRows(answer);
}

export interface CustomerInput {
  name: string;
  mobile: string;
  district: string;
  village: string;
}

export const HISTORY_NOT_READ = 'Could not read this customer’s bookings and bills. Check the connection and try again — nothing was deleted.';

export const EMPTY_CUSTOMER_FORM: CustomerInput = { name: '', mobile: '', district: '', village: '' };

export interface CustomerFormState {
  open: boolean;
  /** The record being edited; none while the form adds one. */
  editingId: string | null;
  values: CustomerInput;
  error: string | null;
  /** The id of an add refused or unanswered before: a retry stores the customer under it. */
  retryId?: string;
}

const CLOSED: CustomerFormState = { open: false, editingId: null, values: EMPTY_CUSTOMER_FORM, error: null };

export interface ShownCustomer {
  name: string;
  mobile: string;
}

/** The Customers page's state and commands; no markup. */
export function useCustomersPage() {
  // The core merges, orders and filters the customers and answers the rows in view; the page
  // reads the customer records only once a form opens, for the duplicate-mobile check and the
  // edit, and neither of the long tables.
  const records = useCustomersAsRead();
  const { addCustomer, updateCustomer, deleteCustomer, customersLoaded } = records;
  const { deleteAppointment } = useAppointmentsAsRead();
  const { deleteBill } = useBillingAsRead();
  const [search, setSearch] = useState('');
  const [segment, setSegment] = useState<CustomerSegment>('all');
  const { rows: shownRows, counts: answered } = useCustomersWindow(segment, search);
  const loaded = answered !== null;
  const toast = useToast();
  const [form, setFormState] = useState<CustomerFormState>(CLOSED);
  // The form of this moment, for answers that arrive after it has moved on.
  const formRef = useRef(form);
  const setForm = useCallback((next: CustomerFormState | ((state: CustomerFormState) => CustomerFormState)) => {
    formRef.current = typeof next === 'function' ? next(formRef.current) : next;
    setFormState(formRef.current);
  }, []);
  const [shown, setShown] = useState<ShownCustomer | null>(null);
  // A save pressed before the records are read waits for them: the duplicate check and the edit
  // work on the records as stored.
  const [saveWhenRead, setSaveWhenRead] = useState(false);

  const demandRecords = demandOf(records);
  const openAdd = () => {
    demandRecords?.();
    setForm({ ...CLOSED, open: true });
  };
  // The table's handlers stay the same from one render to the next, so that its rows
  // re-render only when they change.
  const openEdit = useCallback(
    (row: CustomerRow) => {
      demandRecords?.();
      setForm({
        open: true,
        editingId: row.recordId ?? null,
        values: { name: row.name, mobile: row.mobile ?? '', district: row.district ?? '', village: row.village ?? '' },
        error: null,
      });
    },
    [setForm, demandRecords],
  );
  const openProfile = useCallback((row: CustomerRow) => setShown({ name: row.name, mobile: row.mobile ?? '' }), []);
  const cancel = () => {
    setSaveWhenRead(false);
    setForm(CLOSED);
  };
  const setField = (name: keyof CustomerInput, value: string) =>
    setForm((state) => ({ ...state, values: { ...state.values, [name]: value } }));

  // The form closes before the core answers; a refusal brings back what was typed,
  // unless another form has been opened since.
  const refused = (state: CustomerFormState, message: string) => {
    if (formRef.current.open) toast.refused(message);
    else setForm({ ...state, open: true, error: message });
  };

  const save = () => {
    const state = formRef.current;
    const { values, editingId } = state;
    if (values.name.trim() === '') return setForm({ ...state, error: 'Name is required.' });
    if (values.mobile.trim() === '') return setForm({ ...state, error: 'Mobile number is required.' });
    if (!customersLoaded) {
      demandRecords?.();
      return setSaveWhenRead(true);
    }
    setSaveWhenRead(false);
    const name = values.name.trim();
    if (editingId !== null) {
      setForm(CLOSED);
      void refusalOf((onRefused) => updateCustomer(editingId, values, onRefused)).then((message) =>
        message === undefined ? toast.done(`Saved ${name}.`) : refused(state, message),
      );
      return;
    }
    let id = state.retryId;
    const answer = addCustomer(values, (message) => refused({ ...state, retryId: id }, message), id);
    if (!answer.ok) return setForm({ ...state, error: answer.error || 'Could not add customer.' });
    id = answer.id;
    setForm(CLOSED);
    void answer.saved.then((stored) => {
      if (stored) toast.done(`Added ${name}.`);
    });
  };

  const saveRef = useLatest(save);
  useEffect(() => {
    if (saveWhenRead && customersLoaded && formRef.current.open) saveRef.current();
  }, [saveWhenRead, customersLoaded, saveRef]);

  // What a delete works on, as it is when the delete is confirmed.
  const latest = useLatest({ deleteCustomer, deleteAppointment, deleteBill, toast });
  const remove = useCallback(async (row: CustomerRow) => {
    if (!(await confirmAction(deleteQuestion(row.name)))) return;
    const { deleteCustomer, deleteAppointment, deleteBill, toast } = latest.current;
    // What the delete takes with it, as the store holds it when the delete is confirmed.
    const history = await historyOf(row.mobile ?? '');
    if (history === null) return toast.refused(HISTORY_NOT_READ);
    const cascade = cascadeOf(row, history.appointments, history.bills);
    const { recordId } = cascade;
    // Bookings and bills go only once the profile itself is gone.
    const message = recordId === undefined ? undefined : await refusalOf((onRefused) => deleteCustomer(recordId, onRefused));
    if (message !== undefined) return toast.refused(message);
    // Sent one after another without waiting for each other; each may be refused by itself
    // (a role that may not delete bills), and the toast says which were.
    const refusals: string[] = [];
    const deleteEach = async (ids: readonly string[], remove: (id: string, onRefused: Refused) => Promise<void>) => {
      const deleted = await Promise.all(
        ids.map(async (id) => {
          let refused = false;
          await remove(id, (sentence) => {
            refused = true;
            refusals.push(sentence);
          });
          return refused ? 0 : 1;
        }),
      );
      return deleted.reduce<number>((sum, one) => sum + one, 0);
    };
    const bookings = deleteEach(cascade.appointmentIds, deleteAppointment);
    const billsGone = deleteEach(cascade.billIds, deleteBill);
    setShown((current) => (current?.name === row.name ? null : current));
    const [bookingsDeleted, billsDeleted] = await Promise.all([bookings, billsGone]);
    const text = cascadeOutcomeText(row.name, {
      profile: recordId !== undefined,
      bookings: { deleted: bookingsDeleted, refused: cascade.appointmentIds.length - bookingsDeleted },
      bills: { deleted: billsDeleted, refused: cascade.billIds.length - billsDeleted },
      refusal: refusals[0],
    });
    if (refusals.length === 0) toast.done(text);
    else toast.refused(text);
  }, [latest]);

  return {
    loaded,
    /** Every customer, whatever the search and segment; 0 until the core has answered. */
    customerCount: answered?.customers ?? 0,
    shownRows,
    counts: answered?.counts ?? NO_COUNTS,
    saving: saveWhenRead,
    search,
    setSearch,
    segment,
    setSegment,
    form,
    openAdd,
    openEdit,
    cancel,
    setField,
    save,
    remove,
    shown,
    openProfile,
    closeProfile: () => setShown(null),
  };
}

export type CustomersPageModel = ReturnType<typeof useCustomersPage>;
