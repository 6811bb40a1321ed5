import { PageStack } from '../../ui';
import { CategoryBar } from './CategoryBar';
import { ServiceCard } from './ServiceCard';
import { ServiceForm } from './ServiceForm';
import { useServicesPage } from './useServicesPage';

export function ServicesPage() {
  const page = useServicesPage();
  return (
    <PageStack>
      <CategoryBar total={page.total} chips={page.chips} chosen={page.filter} onChoose={page.setFilter} />
      <ServiceForm
        form={page.form}
        check={page.check}
        editing={page.editing}
        onChange={page.change}
        onSubmit={page.submit}
        onCancel={page.cancel}
      />
      {page.shown.length === 0 ? (
        <p className="rounded-2xl border border-dashed border-border bg-surface px-6 py-10 text-center text-sm text-text-muted">
          No services in this category yet.
        </p>
      ) : (
        <div className="grid gap-3 [grid-template-columns:repeat(auto-fill,minmax(230px,1fr))]">
          {page.shown.map((service) => (
            <ServiceCard
              key={service.id}
              service={service}
              onEdit={() => page.edit(service)}
              onToggle={() => page.toggle(service)}
              onDelete={() => void page.remove(service)}
            />
          ))}
        </div>
      )}
    </PageStack>
  );
}
