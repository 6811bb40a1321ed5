import type { Tone } from '../../ui';
import type { InventoryItem, StockLevel } from './types';

/**
 * `reorder` at or below half the minimum, `low` at or below the minimum, else
 * `healthy`. Both bounds are inclusive, so with a minimum of 0 an empty shelf
 * still asks for a reorder.
 */
export function stockLevel(item: Pick<InventoryItem, 'inStock' | 'minStock'>): StockLevel {
  if (item.inStock <= item.minStock * 0.5) return 'reorder';
  if (item.inStock <= item.minStock) return 'low';
  return 'healthy';
}

export interface StockLevelStyle {
  label: string;
  /** The design token's tone, as text on its soft ground. */
  tone: Tone;
}

export const STOCK_LEVEL_STYLES: Record<StockLevel, StockLevelStyle> = {
  healthy: { label: 'Healthy', tone: 'good' },
  low: { label: 'Low', tone: 'warning' },
  reorder: { label: 'Reorder', tone: 'critical' },
};
