import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { Customer } from '../rows';
import { decodeCustomer } from '../rows/customers';
import { useTable } from '../useTable';
import { stateContext } from './context';

export const DUPLICATE_MOBILE_MESSAGE = 'A customer with this mobile number already exists.';

export interface CustomerFields {
  name: string;
  mobile: string;
  district?: string;
  village?: string;
}

export type AddCustomerResult = { ok: true } | { ok: false; error: string };

export interface CustomersValue {
  customers: Customer[];
  addCustomer: (fields: CustomerFields) => AddCustomerResult;
  updateCustomer: (id: string, fields: CustomerFields) => void;
  deleteCustomer: (id: string) => void;
}

const [CustomersContext, useCustomers] = stateContext<CustomersValue>('useCustomers', 'CustomersProvider');
export { useCustomers };

const trimmed = (text: string | undefined) => (text ?? '').trim();

/** Trimmed name and mobile; district and village only when something is left of them. */
function cleanFields({ name, mobile, district, village }: CustomerFields) {
  const place: { district?: string; village?: string } = {};
  if (trimmed(district) !== '') place.district = trimmed(district);
  if (trimmed(village) !== '') place.village = trimmed(village);
  return { name: trimmed(name), mobile: trimmed(mobile), ...place };
}

export function CustomersProvider({ children }: { children: ReactNode }) {
  const { items, create, update, remove, current } = useTable<Customer>('customers', { decode: decodeCustomer });
  const value = useMemo<CustomersValue>(
    () => ({
      customers: items,
      addCustomer: (fields) => {
        const mobile = trimmed(fields.mobile);
        if (mobile !== '' && current().some((customer) => customer.mobile === mobile)) {
          return { ok: false, error: DUPLICATE_MOBILE_MESSAGE };
        }
        const row = { ...cleanFields(fields), createdAt: new Date().toISOString() };
        void create(withNewId<Customer>('cust', row, current));
        return { ok: true };
      },
      updateCustomer: (id, fields) =>
        void update(id, (customer) => {
          const kept = { ...customer };
          delete kept.district;
          delete kept.village;
          return { ...kept, ...cleanFields(fields) };
        }),
      deleteCustomer: (id) => void remove(id),
    }),
    [items, create, update, remove, current],
  );
  return <CustomersContext.Provider value={value}>{children}</CustomersContext.Provider>;
}
