import type { NewRow } from '../../data/rows';
import { readDecimal } from './numbers';
import type { InventoryItem } from './types';

export interface ProductFormValues {
  product: string;
  brand: string;
  inStock: string;
  minStock: string;
  unitCost: string;
  retailPrice: string;
}

export const EMPTY_PRODUCT_FORM: ProductFormValues = {
  product: '',
  brand: '',
  inStock: '',
  minStock: '',
  unitCost: '',
  retailPrice: '',
};

export const PRODUCT_NAME_REQUIRED = 'Product name is required.';
export const STOCK_FIGURES_INVALID = 'Stock, min stock and unit cost must be valid numbers.';
export const RETAIL_PRICE_INVALID = 'Retail price must be a valid number.';

/** The edit form of a stored item; a retail price of 0 shows as no price. */
export function formValuesOf(item: InventoryItem): ProductFormValues {
  return {
    product: item.product,
    brand: item.brand,
    inStock: String(item.inStock),
    minStock: String(item.minStock),
    unitCost: String(item.unitCost),
    retailPrice: item.retailPrice ? String(item.retailPrice) : '',
  };
}

export type ProductFormResult = { fields: NewRow<InventoryItem> } | { message: string };

// An empty field is 0; text that is no number stays no number.
const figure = (text: string) => (text.trim() === '' ? 0 : readDecimal(text));
const isAmount = (value: number | undefined): value is number => value !== undefined && value >= 0;

/**
 * The item the form describes, or the first of its three messages. The usage
 * values start at 0; an edit lays the stored ones over them.
 */
export function readProductForm(values: ProductFormValues): ProductFormResult {
  const product = values.product.trim();
  if (!product) return { message: PRODUCT_NAME_REQUIRED };
  const inStock = figure(values.inStock);
  const minStock = figure(values.minStock);
  const unitCost = figure(values.unitCost);
  if (!isAmount(inStock) || !isAmount(minStock) || !isAmount(unitCost)) return { message: STOCK_FIGURES_INVALID };
  const hasPrice = values.retailPrice.trim() !== '';
  const retailPrice = hasPrice ? readDecimal(values.retailPrice) : undefined;
  if (hasPrice && !isAmount(retailPrice)) return { message: RETAIL_PRICE_INVALID };
  return {
    fields: {
      product,
      brand: values.brand.trim(),
      inStock: Math.round(inStock),
      minStock: Math.round(minStock),
      unitCost,
      // Kept as a key even when empty, so an edit laid over the stored row drops an old price.
      retailPrice,
      usedThisMonthValue: 0,
      retailSoldValue: 0,
    },
  };
}
