import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { InventoryItem, NewRow } from '../rows';
import { decodeInventoryItem } from '../rows/inventoryItems';
import { useTable } from '../useTable';
import { stateContext } from './context';

export const REORDER_EXTRA_UNITS = 10;

/** Every change shows at once; the ones that answer a text answer the refusal's sentence, or nothing once stored. */
export interface InventoryValue {
  items: InventoryItem[];
  /** The stored item, or nothing when refused; `onRefused` hears why. */
  addItem: (item: NewRow<InventoryItem>, onRefused?: (message: string) => void) => Promise<InventoryItem | undefined>;
  updateItem: (id: string, fields: Partial<InventoryItem>) => Promise<string | undefined>;
  deleteItem: (id: string) => Promise<string | undefined>;
  stockIn: (id: string, quantity: number) => Promise<string | undefined>;
  reorder: (id: string) => Promise<string | undefined>;
}

const [InventoryContext, useInventory] = stateContext<InventoryValue>('useInventory', 'InventoryProvider');
export { useInventory };

// Older rows may hold counts as text; "5" + 3 must not become "53".
const count = (value: unknown) => {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
};

export function InventoryProvider({ children }: { children: ReactNode }) {
  const { items, create, update, remove, current } = useTable<InventoryItem>('inventory_items', { decode: decodeInventoryItem });
  const value = useMemo<InventoryValue>(
    () => ({
      items,
      addItem: (item, onRefused) => create(withNewId<InventoryItem>('inv', item, current), onRefused),
      updateItem: (id, fields) => update(id, { ...fields, id }),
      deleteItem: (id) => remove(id),
      stockIn: (id, quantity) => update(id, (item) => ({ ...item, inStock: count(item.inStock) + count(quantity) })),
      reorder: (id) =>
        update(id, (item) => ({
          ...item,
          inStock: Math.max(count(item.inStock), count(item.minStock)) + REORDER_EXTRA_UNITS,
        })),
    }),
    [items, create, update, remove, current],
  );
  return <InventoryContext.Provider value={value}>{children}</InventoryContext.Provider>;
}
