// @vitest-environment node
import { EMPTY_PRODUCT_FORM, formValuesOf, readProductForm, type ProductFormValues } from './productForm';
import { unitsReceived } from './stockIn';
import { stockLevel } from './stockLevel';
import { inventorySummary } from './summary';
import type { InventoryItem } from './types';

const item = (fields: Partial<InventoryItem>): InventoryItem => ({
  id: 'inv-1',
  product: 'Argan oil',
  brand: 'Lumera',
  inStock: 10,
  minStock: 5,
  unitCost: 100,
  usedThisMonthValue: 0,
  retailSoldValue: 0,
  ...fields,
});

describe('stockLevel', () => {
  it.each([
    [2, 5, 'reorder'],
    [2.5, 5, 'reorder'],
    [3, 5, 'low'],
    [5, 5, 'low'],
    [6, 5, 'healthy'],
    [2, 4, 'reorder'],
    [3, 4, 'low'],
    [0, 0, 'reorder'],
    [1, 0, 'healthy'],
    [0, 1, 'reorder'],
    [1, 1, 'low'],
  ])('%d in stock with a minimum of %d is %s', (inStock, minStock, level) => {
    expect(stockLevel({ inStock, minStock })).toBe(level);
  });
});

describe('unitsReceived', () => {
  it.each<[string | null, number | undefined]>([
    ['10', 10],
    ['  7 ', 7],
    ['2.5', 3],
    ['2,5', 3],
    ['0.4', 0],
    [null, undefined],
    ['', undefined],
    ['   ', undefined],
    ['0', undefined],
    ['-3', undefined],
    ['ten', undefined],
    ['5 boxes', undefined],
    ['1,000', undefined],
  ])('%j adds %j', (answer, units) => {
    expect(unitsReceived(answer)).toBe(units);
  });
});

describe('readProductForm', () => {
  const form = (values: Partial<ProductFormValues>) => readProductForm({ ...EMPTY_PRODUCT_FORM, product: 'Serum', ...values });
  const fieldsOf = (result: ReturnType<typeof readProductForm>) => {
    if (!('fields' in result)) throw new Error(result.message);
    return result.fields;
  };

  it('trims, rounds the counts half up, keeps the cost and reads empty figures as 0', () => {
    expect(form({ product: '  Serum ', brand: ' Lumera ', inStock: 2.5, minStock: 4.4, unitCost: 12.75, retailPrice: 890 })).toEqual({
      fields: { product: 'Serum', brand: 'Lumera', inStock: 3, minStock: 4, unitCost: 12.75, retailPrice: 890, usedThisMonthValue: 0, retailSoldValue: 0 },
    });
    const empty = fieldsOf(form({}));
    expect(empty).toMatchObject({ inStock: 0, minStock: 0, unitCost: 0 });
    expect(empty.retailPrice).toBeUndefined();
    expect(stockLevel(empty)).toBe('reorder');
  });

  it.each<[string, Partial<ProductFormValues>, string]>([
    ['no name', { product: '   ', inStock: Number.NaN }, 'Product name is required.'],
    ['negative stock', { inStock: -1, retailPrice: Number.NaN }, 'Stock, min stock and unit cost must be valid numbers.'],
    ['a min stock that is no number', { minStock: Number.NaN }, 'Stock, min stock and unit cost must be valid numbers.'],
    ['a negative unit cost', { unitCost: -0.5 }, 'Stock, min stock and unit cost must be valid numbers.'],
    ['a retail price that is no number', { retailPrice: Number.NaN }, 'Retail price must be a valid number.'],
    ['a negative retail price', { retailPrice: -1 }, 'Retail price must be a valid number.'],
  ])('refuses %s with its message, the earlier check first', (_, values, message) => {
    expect(form(values)).toEqual({ message });
  });

  it('opens a stored item with a retail price of 0 as no price, and saves it without one', () => {
    const values = formValuesOf(item({ inStock: 3, unitCost: 12.75, retailPrice: 0 }));
    expect(values).toEqual({ product: 'Argan oil', brand: 'Lumera', inStock: 3, minStock: 5, unitCost: 12.75, retailPrice: null });
    expect(fieldsOf(readProductForm(values)).retailPrice).toBeUndefined();
  });
});

describe('inventorySummary', () => {
  const tiles = (items: InventoryItem[]) => inventorySummary(items).map(({ label, value, note }) => [label, value, note]);

  it('reads 0 everywhere with no items', () => {
    expect(tiles([])).toEqual([
      ['Low stock', '0 items', 'Need reordering soon'],
      ['Stock value', '₹0', 'Across 0 SKUs'],
      ['Used this month', '₹0', 'No usage yet'],
      ['Retail sold', '₹0', 'This month'],
    ]);
  });

  it('counts low and reorder items, values the stock and names the first item while no usage is recorded', () => {
    const items = [
      item({ id: 'inv-1', product: 'Shampoo', inStock: 2, unitCost: 100 }),
      item({ id: 'inv-2', product: 'Dye', inStock: 0, unitCost: 50 }),
      item({ id: 'inv-3', product: 'Foils', inStock: 10, unitCost: 12.5 }),
    ];
    expect(tiles(items)).toEqual([
      ['Low stock', '2 items', 'Need reordering soon'],
      ['Stock value', '₹325', 'Across 3 SKUs'],
      ['Used this month', '₹0', 'Shampoo leads'],
      ['Retail sold', '₹0', 'This month'],
    ]);
    expect(tiles([item({ inStock: 4 })])[0]).toEqual(['Low stock', '1 items', 'Need reordering soon']);
  });

  it('names the item with the greatest usage, the earlier one on a tie', () => {
    const items = [
      item({ id: 'inv-1', product: 'Shampoo', usedThisMonthValue: 100, retailSoldValue: 40 }),
      item({ id: 'inv-2', product: 'Dye', usedThisMonthValue: 1500.5, retailSoldValue: 60 }),
      item({ id: 'inv-3', product: 'Foils', usedThisMonthValue: 1500.5 }),
    ];
    expect(tiles(items).slice(2)).toEqual([
      ['Used this month', '₹3,101', 'Dye leads'],
      ['Retail sold', '₹100', 'This month'],
    ]);
  });
});
