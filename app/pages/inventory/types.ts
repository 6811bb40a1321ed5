export type { InventoryItem } from '../../data/rows';

/** Derived from the two stock figures, never stored. */
export type StockLevel = 'healthy' | 'low' | 'reorder';
