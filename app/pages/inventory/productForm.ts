import type { NewRow } from '../../data/rows';
import type { InventoryItem } from './types';

/** What the form's fields hold: a number field is null while empty and NaN while its text is no number. */
export interface ProductFormValues {
  product: string;
  brand: string;
  inStock: number | null;
  minStock: number | null;
  unitCost: number | null;
  retailPrice: number | null;
}

export const EMPTY_PRODUCT_FORM: ProductFormValues = {
  product: '',
  brand: '',
  inStock: null,
  minStock: null,
  unitCost: null,
  retailPrice: null,
};

export const PRODUCT_NAME_REQUIRED = 'Product name is required.';
export const STOCK_FIGURES_INVALID = 'Stock, min stock and unit cost must be valid numbers.';
export const RETAIL_PRICE_INVALID = 'Retail price must be a valid number.';

/** The edit form of a stored item; a retail price of 0 shows as no price. */
export function formValuesOf(item: InventoryItem): ProductFormValues {
  return {
    product: item.product,
    brand: item.brand,
    inStock: item.inStock,
    minStock: item.minStock,
    unitCost: item.unitCost,
    retailPrice: item.retailPrice ? item.retailPrice : null,
  };
}

export type ProductFormResult = { fields: NewRow<InventoryItem> } | { message: string };

const isAmount = (value: number) => Number.isFinite(value) && value >= 0;

/**
 * The item the form describes, or the first of its three messages. An empty
 * stock or cost field is 0. The usage values start at 0; an edit lays the
 * stored ones over them.
 */
export function readProductForm(values: ProductFormValues): ProductFormResult {
  const product = values.product.trim();
  if (!product) return { message: PRODUCT_NAME_REQUIRED };
  const inStock = values.inStock ?? 0;
  const minStock = values.minStock ?? 0;
  const unitCost = values.unitCost ?? 0;
  if (!isAmount(inStock) || !isAmount(minStock) || !isAmount(unitCost)) return { message: STOCK_FIGURES_INVALID };
  const { retailPrice } = values;
  if (retailPrice !== null && !isAmount(retailPrice)) return { message: RETAIL_PRICE_INVALID };
  return {
    fields: {
      product,
      brand: values.brand.trim(),
      inStock: Math.round(inStock),
      minStock: Math.round(minStock),
      unitCost,
      // Kept as a key even when empty, so an edit laid over the stored row drops an old price.
      retailPrice: retailPrice ?? undefined,
      usedThisMonthValue: 0,
      retailSoldValue: 0,
    },
  };
}
