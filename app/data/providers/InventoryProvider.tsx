import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { InventoryItem, NewRow } from '../rows';
import { decodeInventoryItem } from '../rows/inventoryItems';
import { useTable, type Refused } from '../useTable';
import { stateContext, type OnDemand } from './context';

export const REORDER_EXTRA_UNITS = 10;

/**
 * Every write shows at once and is undone when the local API refuses it; `onRefused`,
 * where given, then receives the refusal's sentence. Each answers once the store did.
 */
export interface InventoryValue {
  items: InventoryItem[];
  /** The list has been read once: figures over it are whole. */
  itemsLoaded: boolean;
  addItem: (item: NewRow<InventoryItem>, onRefused?: Refused) => Promise<InventoryItem | undefined>;
  updateItem: (id: string, fields: Partial<InventoryItem>, onRefused?: Refused) => Promise<void>;
  deleteItem: (id: string, onRefused?: Refused) => Promise<void>;
  stockIn: (id: string, quantity: number, onRefused?: Refused) => Promise<void>;
  reorder: (id: string, onRefused?: Refused) => Promise<void>;
}

// The list is not polled: a first read that failed is tried again this soon.
export const INVENTORY_RETRY_MS = 5_000;

const [InventoryContext, useInventory] = stateContext<InventoryValue>('useInventory', 'InventoryProvider');
export { useInventory };

// Older rows may hold counts as text; "5" + 3 must not become "53".
const count = (value: unknown) => {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
};

export function InventoryProvider({ children }: { children: ReactNode }) {
  const { items, loaded, create, update, remove, current, demand } = useTable<InventoryItem>('inventory_items', {
    onDemand: true,
    decode: decodeInventoryItem,
    retryFirstReadMs: INVENTORY_RETRY_MS,
  });
  const value = useMemo<InventoryValue & OnDemand>(
    () => ({
      demand,
      items,
      itemsLoaded: loaded,
      addItem: (item, onRefused) => create(withNewId<InventoryItem>('inv', item, current), onRefused),
      updateItem: (id, fields, onRefused) => update(id, { ...fields, id }, onRefused),
      deleteItem: (id, onRefused) => remove(id, onRefused),
      stockIn: (id, quantity, onRefused) =>
        update(id, (item) => ({ ...item, inStock: count(item.inStock) + count(quantity) }), onRefused),
      reorder: (id, onRefused) =>
        update(
          id,
          (item) => ({ ...item, inStock: Math.max(count(item.inStock), count(item.minStock)) + REORDER_EXTRA_UNITS }),
          onRefused,
        ),
    }),
    [items, loaded, create, update, remove, current, demand],
  );
  return <InventoryContext.Provider value={value}>{children}</InventoryContext.Provider>;
}
