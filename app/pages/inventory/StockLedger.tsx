import { PackagePlus, Pencil, Plus, RefreshCw, Trash2 } from 'lucide-react';
import { Badge, Button, Card, DataTable, IconButton, type Column } from '../../ui';
import { STOCK_LEVEL_STYLES, stockLevel } from './stockLevel';
import type { InventoryItem } from './types';

export interface StockLedgerProps {
  items: readonly InventoryItem[];
  /** The header's "Add product" shows only while the form is closed. */
  canAdd: boolean;
  onAdd: () => void;
  onStockIn: (item: InventoryItem) => void;
  onReorder: (item: InventoryItem) => void;
  onEdit: (item: InventoryItem) => void;
  onDelete: (item: InventoryItem) => void;
}

type Handlers = Pick<StockLedgerProps, 'onStockIn' | 'onReorder' | 'onEdit' | 'onDelete'>;

function columns({ onStockIn, onReorder, onEdit, onDelete }: Handlers): Column<InventoryItem>[] {
  return [
    {
      id: 'product',
      header: 'Product',
      cell: (item) => (
        <span className="block truncate font-semibold" title={item.product}>
          {item.product}
        </span>
      ),
    },
    { id: 'brand', header: 'Brand', text: (item) => item.brand, width: '6rem' },
    // Bare counts: no digit grouping.
    { id: 'inStock', header: 'In stock', text: (item) => String(item.inStock), numeric: true, width: '6.25rem' },
    { id: 'minStock', header: 'Min', text: (item) => String(item.minStock), numeric: true, width: '4rem' },
    {
      id: 'status',
      header: 'Status',
      width: '6.5rem',
      cell: (item) => {
        const style = STOCK_LEVEL_STYLES[stockLevel(item)];
        return <Badge tone={style.tone}>{style.label}</Badge>;
      },
    },
    {
      id: 'actions',
      header: 'Actions',
      align: 'end',
      // Set by the panel: two rows of buttons on a laptop-sized window, so the table fits without scrolling.
      width: 'var(--ledger-actions)',
      cell: (item) => (
        <div className="grid grid-flow-col grid-rows-2 items-center justify-end justify-items-end gap-1 xl:flex">
          <Button size="sm" icon={PackagePlus} aria-label={`Stock in ${item.product}`} onClick={() => onStockIn(item)}>
            Stock in
          </Button>
          <Button
            size="sm"
            icon={RefreshCw}
            aria-label={`Reorder ${item.product}`}
            disabled={stockLevel(item) === 'healthy'}
            onClick={() => onReorder(item)}
          >
            Reorder
          </Button>
          <IconButton size="sm" icon={Pencil} label={`Edit ${item.product}`} onClick={() => onEdit(item)} />
          <IconButton size="sm" icon={Trash2} tone="danger" label={`Delete ${item.product}`} onClick={() => onDelete(item)} />
        </div>
      ),
    },
  ];
}

export function StockLedger({ items, canAdd, onAdd, ...handlers }: StockLedgerProps) {
  return (
    <Card
      title="Stock ledger"
      className="[--ledger-actions:10rem] xl:[--ledger-actions:19rem]"
      actions={
        canAdd && (
          <Button size="sm" variant="primary" icon={Plus} onClick={onAdd}>
            Add product
          </Button>
        )
      }
    >
      <DataTable label="Stock ledger" columns={columns(handlers)} rows={items} minWidth="640px" />
    </Card>
  );
}
