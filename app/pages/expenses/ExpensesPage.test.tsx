import { act, screen, within } from '@testing-library/react';
import { renderAsRole } from '../../testing';
import { ExpensesPage } from './ExpensesPage';
import type { Expense } from './types';

const spent = (id: string, fields: Partial<Expense>): Expense => ({
  id,
  amount: 100,
  date: '2025-03-05',
  category: 'Products',
  details: 'Towels',
  ...fields,
});

async function openPage(rows: Expense[]) {
  const view = await renderAsRole('owner', <ExpensesPage />, { expenses: rows });
  if (rows.length > 0) await screen.findByRole('list', { name: 'Expenses' });
  return view;
}

const entries = () =>
  within(screen.getByRole('list', { name: 'Expenses' }))
    .getAllByRole('listitem')
    .map((item) => Array.from(item.querySelectorAll('p, span.tabular'), (node) => node.textContent));
const categoryLines = () =>
  within(screen.getByRole('heading', { name: 'By category' }).closest('section') as HTMLElement)
    .getAllByRole('listitem')
    .map((item) => item.textContent);

describe('ExpensesPage', () => {
  it('shows a total of ₹0, no category panel and the empty text with no expenses', async () => {
    await openPage([]);
    expect(await screen.findByText('Total: ₹0')).toBeVisible();
    expect(screen.getByText('No expenses recorded yet.')).toBeVisible();
    expect(screen.queryByRole('heading', { name: 'By category' })).toBeNull();
  });

  it('lists the newest day first, totals everything and sums each category', async () => {
    const { core } = await openPage([
      spent('exp-1', { date: '2025-03-05', amount: 1234000, category: 'Rent', details: 'March rent' }),
      spent('exp-2', { date: '2025-03-07', amount: 500, category: 'Water', details: 'Cans', paidBy: 'Asha' }),
      spent('exp-3', { date: '2025-03-05', amount: 67, category: 'Water', details: 'Meter' }),
    ]);
    expect(screen.getByText('Total: ₹12,34,567')).toBeVisible();
    expect(entries()).toEqual([
      ['Cans', 'Water · 7 Mar 2025 · Paid by Asha', '₹500'],
      ['March rent', 'Rent · 5 Mar 2025', '₹12,34,000'],
      ['Meter', 'Water · 5 Mar 2025', '₹67'],
    ]);
    expect(categoryLines()).toEqual(['Rent₹12,34,000', 'Water₹567']);
    // The core lists and totals them: the page never reads the whole table.
    expect(core.requests('GET', '/api/data/expenses')).toHaveLength(0);
  });

  it('enables "Add expense" only for a complete form', async () => {
    const { user } = await openPage([]);
    const button = screen.getByRole('button', { name: 'Add expense' });
    expect(screen.getByLabelText('Category')).toHaveValue('Products');
    await user.type(screen.getByLabelText('Details'), '   ');
    await user.type(screen.getByLabelText('Amount (₹)'), '0');
    expect(button).toBeDisabled();
    await user.type(screen.getByLabelText('Amount (₹)'), '.01');
    expect(button).toBeDisabled();
    await user.type(screen.getByLabelText('Details'), 'Tea');
    expect(button).toBeEnabled();
    await user.clear(screen.getByLabelText('Date'));
    expect(button).toBeDisabled();
  });

  it('adds on Enter, leaves blank optional texts out and resets to Products and today', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 2, 1, 23, 45));
    const { core, user } = await openPage([spent('exp-1', {})]);
    expect(screen.getByLabelText('Date')).toHaveValue('2026-03-01');
    await user.type(screen.getByLabelText('Amount (₹)'), '1500.5');
    await user.selectOptions(screen.getByLabelText('Category'), 'Rent');
    await user.clear(screen.getByLabelText('Date'));
    await user.type(screen.getByLabelText('Date'), '2026-02-28');
    await user.type(screen.getByLabelText('Paid by'), '   ');
    await user.type(screen.getByLabelText('Details'), ' Salon rent {Enter}');
    expect(await screen.findByText('Expense added: Salon rent.')).toBeVisible();
    expect(core.tables.get('expenses')?.at(-1)).toStrictEqual({
      id: expect.stringMatching(/^exp-\d+$/) as string,
      amount: 1500.5,
      date: '2026-02-28',
      category: 'Rent',
      details: 'Salon rent',
    });
    expect(screen.getByLabelText('Category')).toHaveValue('Products');
    expect(screen.getByLabelText('Date')).toHaveValue('2026-03-01');
    expect(screen.getByLabelText('Amount (₹)')).toHaveValue('');
    expect(screen.getByText('Total: ₹1,600.5')).toBeVisible();
  });

  it('brings back what was typed with the core\'s sentence when the add is refused', async () => {
    const { core, user } = await openPage([]);
    core.refuse('POST', 403, 'You do not have permission to do that.');
    await user.type(screen.getByLabelText('Amount (₹)'), '250');
    await user.type(screen.getByLabelText('Details'), 'Towels{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent('You do not have permission to do that.');
    expect(screen.getByLabelText('Amount (₹)')).toHaveValue('250');
    expect(screen.getByLabelText('Details')).toHaveValue('Towels');
    expect(screen.getByText('No expenses recorded yet.')).toBeVisible();
  });

  it('stores an expense whose answer was lost once, when its form is added again', async () => {
    const { core, user } = await openPage([]);
    core.loseAnswer('POST', '/api/data/expenses');
    await user.type(screen.getByLabelText('Amount (₹)'), '250');
    await user.type(screen.getByLabelText('Details'), 'Towels{Enter}');
    expect(await screen.findByRole('alert')).toBeVisible();
    expect(screen.getByLabelText('Details')).toHaveValue('Towels');
    await user.click(screen.getByRole('button', { name: 'Add expense' }));
    expect(await screen.findByText('Expense added: Towels.')).toBeVisible();
    expect(core.tables.get('expenses')).toHaveLength(1);
    expect(entries()).toHaveLength(1);
    const [first, retry] = core.requests('POST', '/api/data/expenses').map((request) => JSON.parse(String(request.body)) as Expense);
    expect(retry?.id).toBe(first?.id);
  });

  it('dates an expense whose form was opened before midnight on the day it is added', async () => {
    vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval'] });
    vi.setSystemTime(new Date(2026, 2, 1, 23, 59));
    const { core, user } = await openPage([]);
    expect(screen.getByLabelText('Date')).toHaveValue('2026-03-01');
    await user.type(screen.getByLabelText('Amount (₹)'), '250');
    vi.setSystemTime(new Date(2026, 2, 2, 0, 1));
    act(() => vi.advanceTimersByTime(60_000));
    expect(screen.getByLabelText('Date')).toHaveValue('2026-03-02');
    await user.type(screen.getByLabelText('Details'), 'Towels{Enter}');
    expect(await screen.findByText('Expense added: Towels.')).toBeVisible();
    expect(core.tables.get('expenses')?.at(-1)).toMatchObject({ date: '2026-03-02' });
  });

  it('removes an expense only after a yes', async () => {
    const { core, user } = await openPage([spent('exp-1', {}), spent('exp-2', { details: 'Dye', amount: 1200.5 })]);
    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    await user.click(screen.getByRole('button', { name: 'Delete Dye' }));
    expect(confirm).toHaveBeenCalledWith('Remove this expense?');
    expect(core.requests('DELETE', '/api/data/expenses')).toHaveLength(0);
    confirm.mockReturnValue(true);
    await user.click(screen.getByRole('button', { name: 'Delete Dye' }));
    expect(await screen.findByText('Expense removed: Dye.')).toBeVisible();
    expect(core.requests('DELETE', '/api/data/expenses?id=exp-2')).toHaveLength(1);
    expect(screen.getByText('Total: ₹100')).toBeVisible();
  });
});
