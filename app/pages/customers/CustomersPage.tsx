import { Plus, UserPlus, Users } from 'lucide-react';
import { Button, EmptyState, figureOr, PageStack, SearchField, Segmented } from '../../ui';
import { CustomerForm } from './CustomerForm';
import { CUSTOMER_SEGMENTS } from './customerList';
import { CustomerProfileDrawer } from './CustomerProfileDrawer';
import { CustomerTable } from './CustomerTable';
import { useCustomersPage } from './useCustomersPage';

export function CustomersPage() {
  const page = useCustomersPage();
  return (
    <PageStack>
      <div className="flex flex-wrap items-center gap-3">
        <SearchField
          label="Search customers"
          placeholder="Search by name, mobile, or customer ID"
          value={page.search}
          onChange={page.setSearch}
          className="min-w-[220px] flex-1"
        />
        <Segmented
          label="Show customers"
          options={CUSTOMER_SEGMENTS.map((segment) => ({ value: segment.id, label: `${segment.label} · ${figureOr(page.loaded, String(page.counts[segment.id]))}` }))}
          value={page.segment}
          onChange={page.setSegment}
        />
        <Button variant="gold" icon={UserPlus} onClick={page.openAdd}>
          Add customer
        </Button>
      </div>
      {page.form.open && <CustomerForm form={page.form} onChange={page.setField} onSave={page.save} onCancel={page.cancel} saving={page.saving} />}
      {/* Until the core answers the page cannot tell no customers from customers not yet read. */}
      {!page.loaded ? null : page.customerCount === 0 && !page.form.open ? (
        <EmptyState
          title="Customers"
          description="Client profiles, visit history, and contact details will live here."
          icon={Users}
          action={
            <Button variant="gold" icon={Plus} onClick={page.openAdd}>
              Add customer
            </Button>
          }
        />
      ) : (
        <CustomerTable rows={page.shownRows} onOpen={page.openProfile} onEdit={page.openEdit} onDelete={page.remove} />
      )}
      {page.shown && <CustomerProfileDrawer name={page.shown.name} mobile={page.shown.mobile} onClose={page.closeProfile} />}
    </PageStack>
  );
}
