import { act, screen, waitFor, within } from '@testing-library/react';
import { renderAsRole } from '../../testing';
import { INVENTORY_RETRY_MS } from '../../data/providers/InventoryProvider';
import { InventoryPage } from './InventoryPage';
import type { InventoryItem } from './types';

const product = (id: string, fields: Partial<InventoryItem>): InventoryItem => ({
  id,
  product: 'Argan oil serum',
  brand: 'Lumera',
  inStock: 10,
  minStock: 5,
  unitCost: 650,
  usedThisMonthValue: 0,
  retailSoldValue: 0,
  ...fields,
});

const serum = product('inv-1', {});
const dye = product('inv-2', { product: 'Hair colour 5.0', brand: 'Rangoli', inStock: 3, minStock: 10, unitCost: 120, retailPrice: 0 });

async function openPage(rows: InventoryItem[] = [serum, dye], setup?: Parameters<typeof renderAsRole>[3]) {
  const view = await renderAsRole('owner', <InventoryPage />, { inventory_items: rows }, setup);
  if (rows.length > 0) await screen.findByRole('table', { name: 'Stock ledger' });
  else await screen.findByText('Product stock levels and supply tracking will live here.');
  return view;
}

const stored = (core: Awaited<ReturnType<typeof openPage>>['core']) => core.tables.get('inventory_items') as InventoryItem[];
const rowOf = (name: string) => {
  const cell = screen.getByRole('cell', { name });
  const row = cell.closest('tr');
  if (!row) throw new Error(`no row for ${name}`);
  return within(row);
};
const tiles = () =>
  within(screen.getByRole('region', { name: 'Inventory summary' }))
    .getAllByText(/./, { selector: 'p' })
    .map((p) => p.textContent);

describe('InventoryPage', () => {
  it('starts empty with zero tiles, and "Add product" shows the form over an empty ledger', async () => {
    const { user } = await openPage([]);
    expect(tiles()).toEqual(['Low stock', '0 items', 'Need reordering soon', 'Stock value', '₹0', 'Across 0 SKUs', 'Used this month', '₹0', 'No usage yet', 'Retail sold', '₹0', 'This month']);
    expect(screen.getByText('Product stock levels and supply tracking will live here.')).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Add product' }));
    expect(screen.getByRole('heading', { name: 'Add a product' })).toBeVisible();
    const ledger = screen.getByRole('table', { name: 'Stock ledger' });
    expect(within(ledger).getAllByRole('columnheader').map((th) => th.textContent)).toEqual(['Product', 'Brand', 'In stock', 'Min', 'Status', 'Actions']);
    expect(within(ledger).getAllByRole('row')).toHaveLength(1);
    // Only the form's own submit button is left.
    expect(screen.getAllByRole('button', { name: 'Add product' })).toHaveLength(1);
  });

  it('shows dashes and no empty state until the stock has been read', async () => {
    let release = () => {};
    await renderAsRole('owner', <InventoryPage />, { inventory_items: [serum, dye] }, {
      setup: (core) => {
        release = core.hold('GET', '/api/data/inventory_items');
      },
    });
    expect(tiles()).toEqual(['Low stock', '—', 'Need reordering soon', 'Stock value', '—', 'Across — SKUs', 'Used this month', '—', '—', 'Retail sold', '—', 'This month']);
    expect(screen.queryByText('Product stock levels and supply tracking will live here.')).not.toBeInTheDocument();
    release();
    await screen.findByRole('table', { name: 'Stock ledger' });
    expect(tiles()[1]).toBe('1 items');
  });

  it('reads the stock again by itself when its first read fails', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ['setTimeout', 'clearTimeout'] });
    const { core } = await renderAsRole('owner', <InventoryPage />, { inventory_items: [serum, dye] }, {
      setup: (core) => core.refuse('GET', 500, 'Could not read or save data on this device.', '/api/data/inventory_items'),
    });
    await waitFor(() => expect(core.requests('GET', '/api/data/inventory_items')).toHaveLength(1));
    expect(tiles()[1]).toBe('—');
    await act(() => vi.advanceTimersByTimeAsync(INVENTORY_RETRY_MS));
    expect(await screen.findByRole('table', { name: 'Stock ledger' })).toBeVisible();
    expect(tiles()[1]).toBe('1 items');
    expect(core.requests('GET', '/api/data/inventory_items')).toHaveLength(2);
  });

  it('adds a product with its counts rounded and its cost kept, and says so', async () => {
    const { core, user } = await openPage();
    await user.click(screen.getByRole('button', { name: 'Add product' }));
    await user.type(screen.getByLabelText('Product name'), '  Rose water toner ');
    await user.type(screen.getByLabelText('In stock'), '2.5');
    await user.type(screen.getByLabelText('Min stock'), '6');
    await user.type(screen.getByLabelText('Unit cost (₹)'), '12,75');
    await user.type(screen.getByLabelText('Brand'), 'Kesh{Enter}');
    expect(await screen.findByRole('status')).toHaveTextContent('Added "Rose water toner".');
    expect(screen.queryByRole('heading', { name: 'Add a product' })).toBeNull();
    expect(stored(core).at(-1)).toEqual({
      id: expect.stringMatching(/^inv-\d+$/) as string,
      product: 'Rose water toner',
      brand: 'Kesh',
      inStock: 3,
      minStock: 6,
      unitCost: 12.75,
      usedThisMonthValue: 0,
      retailSoldValue: 0,
    });
    expect(rowOf('Rose water toner').getByText('Reorder', { selector: 'span' })).toBeVisible();
    expect(tiles().slice(0, 5)).toEqual(['Low stock', '2 items', 'Need reordering soon', 'Stock value', '₹6,898.25']);
  });

  it.each([
    ['no name', {}, 'Product name is required.'],
    ['a negative stock', { 'Product name': 'Toner', 'In stock': '-1' }, 'Stock, min stock and unit cost must be valid numbers.'],
    ['a cost that is no number', { 'Product name': 'Toner', 'Unit cost (₹)': '12abc' }, 'Stock, min stock and unit cost must be valid numbers.'],
    ['a retail price that is no number', { 'Product name': 'Toner', 'Retail price (₹, optional)': 'free' }, 'Retail price must be a valid number.'],
  ])('refuses %s with its message and keeps the form', async (_, typed: Record<string, string>, message) => {
    const { core, user } = await openPage();
    await user.click(screen.getByRole('button', { name: 'Add product' }));
    for (const [label, text] of Object.entries(typed)) await user.type(screen.getByLabelText(label), text);
    await user.click(screen.getByRole('button', { name: 'Add product' }));
    expect(screen.getByRole('alert')).toHaveTextContent(message);
    expect(core.requests('POST', '/api/data/inventory_items')).toHaveLength(0);
    for (const [label, text] of Object.entries(typed)) expect(screen.getByLabelText(label)).toHaveValue(text);
  });

  it('brings the typed product back with the core\'s sentence when the add is refused', async () => {
    const { core, user } = await openPage();
    core.refuse('POST', 413, 'Row is too large.');
    await user.click(screen.getByRole('button', { name: 'Add product' }));
    await user.type(screen.getByLabelText('Product name'), 'Toner{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent('Row is too large.');
    expect(screen.getByLabelText('Product name')).toHaveValue('Toner');
    expect(stored(core)).toHaveLength(2);
    expect(screen.queryByRole('cell', { name: 'Toner' })).toBeNull();
  });

  it('edits a product: an empty retail price for 0, the usage values carried over', async () => {
    const used = { ...dye, usedThisMonthValue: 900, retailSoldValue: 40 };
    const { core, user } = await openPage([serum, used]);
    await user.click(screen.getByRole('button', { name: 'Edit Hair colour 5.0' }));
    expect(screen.getByRole('heading', { name: 'Edit product' })).toBeVisible();
    expect(screen.getByLabelText('Retail price (₹, optional)')).toHaveValue('');
    expect(screen.getByLabelText('Unit cost (₹)')).toHaveValue('120');
    await user.clear(screen.getByLabelText('Min stock'));
    await user.type(screen.getByLabelText('Min stock'), '4');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(await screen.findByText('Saved "Hair colour 5.0".')).toBeVisible();
    await waitFor(() => expect(stored(core)[1]).toEqual({ ...dye, retailPrice: undefined, minStock: 4, usedThisMonthValue: 900, retailSoldValue: 40 }));
    expect(stored(core)[1]).not.toHaveProperty('retailPrice');
    expect(rowOf('Hair colour 5.0').getByText('Low', { selector: 'span' })).toBeVisible();
  });

  it('books stock in from the prompt, and ignores a cancelled or useless answer', async () => {
    const { core, user } = await openPage();
    const prompt = vi.fn<(question?: string, proposal?: string) => string | null>();
    vi.stubGlobal('prompt', prompt);
    for (const answer of [null, '', '0', '-2', 'ten']) {
      prompt.mockReturnValueOnce(answer);
      await user.click(rowOf('Hair colour 5.0').getByRole('button', { name: 'Stock in Hair colour 5.0' }));
    }
    expect(prompt).toHaveBeenLastCalledWith('Units of "Hair colour 5.0" received', '10');
    expect(core.requests('PUT', '/api/data/inventory_items')).toHaveLength(0);
    prompt.mockReturnValueOnce(' 2.5 ');
    await user.click(rowOf('Hair colour 5.0').getByRole('button', { name: 'Stock in Hair colour 5.0' }));
    expect(await screen.findByText('3 units of "Hair colour 5.0" booked in.')).toBeVisible();
    expect(stored(core)[1]?.inStock).toBe(6);
    expect(rowOf('Hair colour 5.0').getByRole('cell', { name: '6' })).toBeVisible();
  });

  it('reorders only a short item, to its minimum plus 10', async () => {
    const { core, user } = await openPage();
    expect(rowOf('Argan oil serum').getByRole('button', { name: 'Reorder Argan oil serum' })).toBeDisabled();
    await user.click(rowOf('Hair colour 5.0').getByRole('button', { name: 'Reorder Hair colour 5.0' }));
    expect(await screen.findByText('Reordered "Hair colour 5.0".')).toBeVisible();
    expect(stored(core)[1]?.inStock).toBe(20);
    expect(rowOf('Hair colour 5.0').getByRole('button', { name: 'Reorder Hair colour 5.0' })).toBeDisabled();
    expect(rowOf('Hair colour 5.0').getByText('Healthy', { selector: 'span' })).toBeVisible();
  });

  it('removes a product after a yes, and shows the core\'s sentence and the row again when refused', async () => {
    const { core, user } = await openPage();
    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    await user.click(screen.getByRole('button', { name: 'Delete Argan oil serum' }));
    expect(confirm).toHaveBeenCalledWith('Remove "Argan oil serum" from inventory?');
    expect(core.requests('DELETE', '/api/data/inventory_items')).toHaveLength(0);

    confirm.mockReturnValue(true);
    core.refuse('DELETE', 403, 'You do not have permission to do that.');
    await user.click(screen.getByRole('button', { name: 'Delete Argan oil serum' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('You do not have permission to do that.');
    expect(rowOf('Argan oil serum').getByRole('button', { name: 'Stock in Argan oil serum' })).toBeVisible();

    await user.click(screen.getByRole('button', { name: 'Delete Hair colour 5.0' }));
    expect(await screen.findByText('Removed "Hair colour 5.0".')).toBeVisible();
    expect(stored(core).map((item) => item.id)).toEqual(['inv-1']);
  });

  it('closes the form without a write when the item being edited was removed meanwhile', async () => {
    const { core, user } = await openPage();
    vi.stubGlobal('confirm', () => true);
    await user.click(screen.getByRole('button', { name: 'Edit Hair colour 5.0' }));
    await user.click(screen.getByRole('button', { name: 'Delete Hair colour 5.0' }));
    await screen.findByText('Removed "Hair colour 5.0".');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(screen.queryByRole('heading', { name: 'Edit product' })).toBeNull();
    expect(core.requests('PUT', '/api/data/inventory_items')).toHaveLength(0);
  });
});
