import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { toDateKey } from '../../shell/dates';
import { renderAsRole } from '../../testing';
import { addDays } from './days';
import { ReportsPage } from './ReportsPage';

const today = toDateKey(new Date());
const yesterday = addDays(today, -1);
const tables = {
  appointments: [
    { id: 'ap-1', clientName: 'Priya', mobile: '', service: 'Haircut', stylist: 'Meera', date: today, time: '10:00 AM', price: 1_000, status: 'cancelled' },
  ],
  bills: [
    { id: 'bill-1', customerName: 'Anita', mobile: '1', totalAmount: 1_500, amountPaid: 1_000, discount: 100, date: `${yesterday}T10:00:00.000Z`, paymentMethod: 'upi', paymentStatus: 'partial', items: [] },
    { id: 'bill-2', customerName: 'Kiran', mobile: '2', totalAmount: 500, amountPaid: 500, discount: 0, date: today, paymentMethod: 'cash', paymentStatus: 'paid', items: [] },
  ],
  expenses: [{ id: 'exp-1', amount: 3_200, date: today }],
};

const total = (caption: string) => screen.getByText(caption).nextElementSibling?.textContent;

describe('ReportsPage', () => {
  it('opens on this week and moves between periods', async () => {
    const { user } = await renderAsRole('owner', <ReportsPage />, tables);
    await waitFor(() => expect(total('Total Revenue')).toBe('₹3,000'));
    expect(screen.getByRole('button', { name: 'This Week' })).toHaveAttribute('aria-pressed', 'true');
    expect([total('Number of Bills'), total('Average Bill Value'), total('Net Revenue')]).toEqual(['2', '₹1,500', '₹-200']);
    expect([total('Paid Amount'), total('Pending Amount'), total('Discount Amount')]).toEqual(['₹1,500', '₹500', '₹100']);
    expect(screen.getByText('last 7 days')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Today' }));
    // Today's figures are read from the core once the period is chosen.
    await waitFor(() => expect(total('Total Revenue')).toBe('₹1,500'));
    expect(within(screen.getByRole('img', { name: 'Revenue over today' })).getAllByText(/\d+ \w{3}/)).toHaveLength(2);

    await user.click(screen.getByRole('button', { name: 'Custom Range' }));
    expect(screen.getByLabelText('Start date')).toHaveValue(today);
    expect(total('Total Revenue')).toBe('₹1,500');
    await user.clear(screen.getByLabelText('Start date'));
    expect(total('Total Revenue')).toBe('₹1,500');
  });

  it('waits with every total and the export while the figures of the range are read', async () => {
    let release = () => {};
    await renderAsRole('owner', <ReportsPage />, tables, {
      setup: (core) => {
        release = core.hold('GET', '/api/figures/revenue');
      },
    });
    await waitFor(() => expect(screen.getByRole('button', { name: 'Export CSV' })).toBeDisabled());
    expect([total('Total Revenue'), total('Total Expenses'), total('Net Revenue')]).toEqual(['—', '—', '—']);
    release();
    await waitFor(() => expect(total('Net Revenue')).toBe('₹-200'));
    expect(total('Total Revenue')).toBe('₹3,000');
    expect(screen.getByRole('button', { name: 'Export CSV' })).toBeEnabled();
  });

  it('keeps its range while a start date is typed digit by digit', async () => {
    const { user } = await renderAsRole('owner', <ReportsPage />, tables);
    await waitFor(() => expect(total('Total Revenue')).toBe('₹3,000'));
    await user.click(screen.getByRole('button', { name: 'Custom Range' }));
    await waitFor(() => expect(total('Total Revenue')).toBe('₹1,500'));
    const start = screen.getByLabelText('Start date');
    // The values a date field passes through while its year is typed.
    for (const typed of ['0002-12-01', '0020-12-01', '0202-12-01', '1999-12-31']) {
      fireEvent.change(start, { target: { value: typed } });
      expect(total('Total Revenue')).toBe('₹1,500');
      expect(within(screen.getByRole('img', { name: 'Revenue over selected range' })).getAllByText(/\d+ \w{3}/)).toHaveLength(2);
    }
    fireEvent.change(start, { target: { value: yesterday } });
    await waitFor(() => expect(total('Total Revenue')).toBe('₹3,000'));
  });

  it('exports the period as a CSV download', async () => {
    const blobs: Blob[] = [];
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: vi.fn((blob: Blob) => (blobs.push(blob), 'blob:report')), revokeObjectURL: vi.fn() }));
    const names: string[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      names.push(this.download);
    });
    const { user } = await renderAsRole('owner', <ReportsPage />, tables);
    await waitFor(() => expect(total('Total Revenue')).toBe('₹3,000'));
    await user.click(screen.getByRole('button', { name: 'Export CSV' }));
    await waitFor(() => expect(click).toHaveBeenCalledTimes(1));
    expect(names).toEqual([`revenue-report-${addDays(today, -6)}-to-${today}.csv`]);
    expect(blobs[0]?.type).toBe('text/csv');
    expect((await blobs[0]?.text())?.split('\n')).toEqual([
      '"Type","Date","Name","Amount","Payment Method","Payment Status"',
      `"Appointment","${today}","Priya","1000","",""`,
      `"Bill","${yesterday}","Anita","1500","upi","partial"`,
      `"Bill","${today}","Kiran","500","cash","paid"`,
    ]);
  });
});
