import { waitFor } from '@testing-library/react';
import { vi } from 'vitest';
import { useAppointments } from '../data/providers/AppointmentsProvider';
import { useBilling } from '../data/providers/BillingProvider';
import { useCustomers } from '../data/providers/CustomersProvider';
import { customerRowsOf } from '../pages/customers/customerList';
import { renderAsRole } from '../testing';
import { LongListsWarmUp } from './LongListsWarmUp';

vi.mock('../pages/customers/customerList', async (load) => {
  const actual = await load<typeof import('../pages/customers/customerList')>();
  return { ...actual, customerRowsOf: vi.fn(actual.customerRowsOf) };
});

const customer = { id: 'cust-1', name: 'Asha', mobile: '1', createdAt: '2025-01-01T00:00:00.000Z' };
const visit = { id: 'ap-1', clientName: 'Asha', mobile: '1', service: 'Haircut', stylist: 'Meera', date: '2025-01-02', time: '10:00 AM', durationMinutes: 30, price: 500, status: 'completed' };
const bill = {
  id: 'bill-1', billNumber: 'VL-2025-00001', customerName: 'Asha', mobile: '1', items: [], subtotal: 500, discount: 0, tax: 0,
  totalAmount: 500, date: '2025-01-02T10:00:00.000Z', paymentMethod: 'cash', paymentStatus: 'paid', amountPaid: 500, whatsappSent: false,
};

// A page that shows the three lists, as the Customers page does.
function ListsShown() {
  useCustomers();
  useAppointments();
  useBilling();
  return null;
}

describe('LongListsWarmUp', () => {
  it('never has a list read by itself', async () => {
    const built = vi.mocked(customerRowsOf);
    built.mockClear();
    const { core } = await renderAsRole('owner', <LongListsWarmUp />, { customers: [customer], appointments: [visit], bills: [bill] });
    await new Promise((resolve) => setTimeout(resolve, 300));
    for (const table of ['customers', 'appointments', 'bills']) expect(core.requests('GET', `/api/data/${table}`)).toHaveLength(0);
    expect(built).not.toHaveBeenCalled();
  });

  it('builds the customer list once, after a page has had all three lists read', async () => {
    const built = vi.mocked(customerRowsOf);
    built.mockClear();
    await renderAsRole(
      'owner',
      <>
        <LongListsWarmUp />
        <ListsShown />
      </>,
      { customers: [customer], appointments: [visit], bills: [bill] },
    );
    await waitFor(() => expect(built).toHaveBeenCalledTimes(1));
    const [customers, appointments, bills] = built.mock.calls[0]!;
    expect([customers.length, appointments.length, bills.length]).toEqual([1, 1, 1]);
    // Once only: the lists as they change later are worked out when a page opens.
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(built).toHaveBeenCalledTimes(1);
  });
});
