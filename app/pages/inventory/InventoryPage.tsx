import { Package, Plus } from 'lucide-react';
import { Button, EmptyState, PageStack } from '../../ui';
import { ProductForm } from './ProductForm';
import { StockLedger } from './StockLedger';
import { SummaryTile } from './SummaryTile';
import { useInventoryPage } from './useInventoryPage';

export function InventoryPage() {
  const page = useInventoryPage();
  const { form } = page;
  return (
    <PageStack>
      {/* Two tiles a row even on a phone, so the ledger starts within the first screen; four only where a lakh-sized value fits. */}
      <section aria-label="Inventory summary" aria-busy={!page.loaded || undefined} className="grid grid-cols-2 gap-3 xl:grid-cols-4">
        {page.summary.map((tile) => (
          <SummaryTile key={tile.label} {...tile} />
        ))}
      </section>
      {form.open && (
        <ProductForm key={form.editingId ?? 'new'} form={form} onChange={page.setField} onSave={page.save} onCancel={page.cancel} />
      )}
      {/* Until the first read the page cannot tell an empty stock from one not yet read. */}
      {!page.loaded ? null : page.items.length === 0 && !form.open ? (
        <EmptyState
          title="Inventory"
          description="Product stock levels and supply tracking will live here."
          icon={Package}
          action={
            <Button variant="primary" icon={Plus} onClick={page.openAdd}>
              Add product
            </Button>
          }
        />
      ) : (
        <StockLedger
          items={page.items}
          canAdd={!form.open}
          onAdd={page.openAdd}
          onStockIn={(item) => void page.stockIn(item)}
          onReorder={(item) => void page.reorder(item)}
          onEdit={page.openEdit}
          onDelete={(item) => void page.remove(item)}
        />
      )}
    </PageStack>
  );
}
