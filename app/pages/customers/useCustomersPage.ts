import { useMemo, useState } from 'react';
import { useAppointments } from '../../data/providers/AppointmentsProvider';
import { useBilling } from '../../data/providers/BillingProvider';
import { useCustomers } from '../../data/providers/CustomersProvider';
import { confirmAction } from '../../shell/confirmAction';
import { useToast } from '../../ui';
import { cascadeOf, deleteQuestion } from './cascade';
import { buildCustomerRows, filterCustomerRows, segmentCounts, type CustomerRow, type CustomerSegment } from './customerList';

export interface CustomerInput {
  name: string;
  mobile: string;
  district: string;
  village: string;
}

export const EMPTY_CUSTOMER_FORM: CustomerInput = { name: '', mobile: '', district: '', village: '' };

export interface CustomerFormState {
  open: boolean;
  /** The record being edited; none while the form adds one. */
  editingId: string | null;
  values: CustomerInput;
  error: string | null;
}

const CLOSED: CustomerFormState = { open: false, editingId: null, values: EMPTY_CUSTOMER_FORM, error: null };

export interface ShownCustomer {
  name: string;
  mobile: string;
}

/** The Customers page's state and commands; no markup. */
export function useCustomersPage() {
  const { customers, addCustomer, updateCustomer, deleteCustomer } = useCustomers();
  const { appointments, deleteAppointment } = useAppointments();
  const { bills, deleteBill } = useBilling();
  const toast = useToast();
  const rows = useMemo(() => buildCustomerRows(customers, appointments, bills), [customers, appointments, bills]);
  const counts = useMemo(() => segmentCounts(rows), [rows]);
  const [search, setSearch] = useState('');
  const [segment, setSegment] = useState<CustomerSegment>('all');
  const shownRows = useMemo(() => filterCustomerRows(rows, search, segment), [rows, search, segment]);
  const [form, setForm] = useState<CustomerFormState>(CLOSED);
  const [shown, setShown] = useState<ShownCustomer | null>(null);

  const openAdd = () => setForm({ ...CLOSED, open: true });
  const openEdit = (row: CustomerRow) =>
    setForm({
      open: true,
      editingId: row.recordId ?? null,
      values: { name: row.name, mobile: row.mobile ?? '', district: row.district ?? '', village: row.village ?? '' },
      error: null,
    });
  const cancel = () => setForm(CLOSED);
  const setField = (name: keyof CustomerInput, value: string) =>
    setForm((state) => ({ ...state, values: { ...state.values, [name]: value } }));

  const save = () => {
    const { values, editingId } = form;
    if (values.name.trim() === '') return setForm({ ...form, error: 'Name is required.' });
    if (values.mobile.trim() === '') return setForm({ ...form, error: 'Mobile number is required.' });
    if (editingId !== null) {
      updateCustomer(editingId, values);
      toast.done(`Saved ${values.name.trim()}.`);
    } else {
      const answer = addCustomer(values);
      if (!answer.ok) return setForm({ ...form, error: answer.error || 'Could not add customer.' });
      toast.done(`Added ${values.name.trim()}.`);
    }
    setForm(CLOSED);
  };

  const remove = async (row: CustomerRow) => {
    if (!(await confirmAction(deleteQuestion(row.name)))) return;
    const cascade = cascadeOf(row, appointments, bills);
    if (cascade.recordId !== undefined) deleteCustomer(cascade.recordId);
    cascade.appointmentIds.forEach(deleteAppointment);
    cascade.billIds.forEach(deleteBill);
    setShown((current) => (current?.name === row.name ? null : current));
    toast.done(`Deleted ${row.name}.`);
  };

  return {
    rows,
    shownRows,
    counts,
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
    openProfile: (row: CustomerRow) => setShown({ name: row.name, mobile: row.mobile ?? '' }),
    closeProfile: () => setShown(null),
  };
}

export type CustomersPageModel = ReturnType<typeof useCustomersPage>;
