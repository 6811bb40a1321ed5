import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { InventoryItem, NewRow } from '../rows';
import { decodeInventoryItem } from '../rows/inventoryItems';
import { useTable } from '../useTable';
import { stateContext } from './context';

export const REORDER_EXTRA_UNITS = 10;

export interface InventoryValue {
  items: InventoryItem[];
  addItem: (item: NewRow<InventoryItem>) => Promise<InventoryItem | undefined>;
  updateItem: (id: string, fields: Partial<InventoryItem>) => void;
  deleteItem: (id: string) => void;
  stockIn: (id: string, quantity: number) => void;
  reorder: (id: string) => void;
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
      addItem: (item) => create(withNewId<InventoryItem>('inv', item, current)),
      updateItem: (id, fields) => void update(id, { ...fields, id }),
      deleteItem: (id) => void remove(id),
      stockIn: (id, quantity) => void update(id, (item) => ({ ...item, inStock: count(item.inStock) + count(quantity) })),
      reorder: (id) =>
        void update(id, (item) => ({
          ...item,
          inStock: Math.max(count(item.inStock), count(item.minStock)) + REORDER_EXTRA_UNITS,
        })),
    }),
    [items, create, update, remove, current],
  );
  return <InventoryContext.Provider value={value}>{children}</InventoryContext.Provider>;
}
