import { useMemo, type ReactNode } from 'react';
import { withIdOrNew } from '../ids';
import type { Customer } from '../rows';
import { decodeCustomer } from '../rows/customers';
import { useTable, type Refused } from '../useTable';
import { stateContext, type OnDemand } from './context';

export const DUPLICATE_MOBILE_MESSAGE = 'A customer with this mobile number already exists.';

export interface CustomerFields {
  name: string;
  mobile: string;
  district?: string;
  village?: string;
}

/**
 * A taken-up add answers the id it is stored under at once and the stored customer later, or
 * nothing when the core refused it.
 */
export type AddCustomerResult = { ok: true; id: string; saved: Promise<Customer | undefined> } | { ok: false; error: string };

/**
 * Every write shows at once and is undone when the local API refuses it; `onRefused`,
 * when given, then hears the core's sentence.
 */
export interface CustomersValue {
  customers: Customer[];
  /** The table has been read at least once. */
  customersLoaded: boolean;
  /**
   * Answers at once whether the add was taken up; a refusal by the core comes later, through
   * `onRefused`. `id`: that of an earlier try of the same customer.
   */
  addCustomer: (fields: CustomerFields, onRefused?: Refused, id?: string) => AddCustomerResult;
  updateCustomer: (id: string, fields: CustomerFields, onRefused?: Refused) => Promise<void>;
  deleteCustomer: (id: string, onRefused?: Refused) => Promise<void>;
}

const [CustomersContext, useCustomers, useCustomersAsRead] = stateContext<CustomersValue>('useCustomers', 'CustomersProvider');
// The list as read so far, for a caller that should not be the reason it is read.
export { useCustomers, useCustomersAsRead };

const trimmed = (text: string | undefined) => (text ?? '').trim();

/** Trimmed name and mobile; district and village only when something is left of them. */
function cleanFields({ name, mobile, district, village }: CustomerFields) {
  const place: { district?: string; village?: string } = {};
  if (trimmed(district) !== '') place.district = trimmed(district);
  if (trimmed(village) !== '') place.village = trimmed(village);
  return { name: trimmed(name), mobile: trimmed(mobile), ...place };
}

export function CustomersProvider({ children }: { children: ReactNode }) {
  const { items, loaded, create, update, remove, current, demand } = useTable<Customer>('customers', { onDemand: true, decode: decodeCustomer });
  const value = useMemo<CustomersValue & OnDemand>(
    () => ({
      demand,
      customers: items,
      customersLoaded: loaded,
      addCustomer: (fields, onRefused, id) => {
        const mobile = trimmed(fields.mobile);
        // The customer of an earlier try, read back since, is this one and no duplicate.
        if (mobile !== '' && current().some((customer) => customer.mobile === mobile && customer.id !== id)) {
          return { ok: false, error: DUPLICATE_MOBILE_MESSAGE };
        }
        const row = withIdOrNew<Customer>('cust', { ...cleanFields(fields), createdAt: new Date().toISOString() }, current, id);
        return { ok: true, id: row.id, saved: create(row, onRefused) };
      },
      updateCustomer: (id, fields, onRefused) =>
        update(
          id,
          (customer) => {
            const kept = { ...customer };
            delete kept.district;
            delete kept.village;
            return { ...kept, ...cleanFields(fields) };
          },
          onRefused,
        ),
      deleteCustomer: (id, onRefused) => remove(id, onRefused),
    }),
    [items, loaded, create, update, remove, current, demand],
  );
  return <CustomersContext.Provider value={value}>{children}</CustomersContext.Provider>;
}
