import { useMemo, useState } from 'react';
import { useCatalog } from '../../data/providers/CatalogProvider';
import type { Service } from '../../data/rows';
import { confirmAction } from '../../shell/confirmAction';
import { useToast } from '../../ui';
import {
  categoryChips,
  checkServiceForm,
  EMPTY_SERVICE_FORM,
  formFromService,
  isServiceEnabled,
  serviceFromForm,
  servicesIn,
  type CategoryFilter,
} from './services';
import { tellOutcome } from './tellOutcome';
import { useEditForm } from './useEditForm';

/** The Services page's state and commands; no markup. */
export function useServicesPage() {
  const { services, addService, updateService, deleteService } = useCatalog();
  const toast = useToast();
  const [filter, setFilter] = useState<CategoryFilter>(null);
  const draft = useEditForm(EMPTY_SERVICE_FORM);
  const { editingId, form } = draft;

  const chips = useMemo(() => categoryChips(services), [services]);
  const shown = useMemo(() => servicesIn(services, filter), [services, filter]);
  const check = checkServiceForm(form);

  const submit = () => {
    if (!check.canSubmit) return;
    const name = form.name.trim();
    if (editingId !== null) {
      // The enabled state of this moment: a toggle while editing is kept.
      const row = services.find((service) => service.id === editingId);
      if (row) {
        const fields = serviceFromForm(form, isServiceEnabled(row));
        void tellOutcome(toast, (onRefused) => updateService(row.id, fields, onRefused), `Saved ${name}.`, draft.giveBack(form, row.id));
      }
    } else {
      const fields = serviceFromForm(form, true);
      void tellOutcome(toast, (onRefused) => addService(fields, onRefused), `Added ${name}.`, draft.giveBack(form, null));
    }
    draft.reset();
  };

  const toggle = (service: Service) => {
    const enabled = !isServiceEnabled(service);
    void tellOutcome(
      toast,
      (onRefused) => updateService(service.id, { ...service, enabled }, onRefused),
      `${service.name} is ${enabled ? 'enabled' : 'disabled'}.`,
    );
  };

  const remove = async (service: Service) => {
    if (!(await confirmAction('Remove this service?'))) return;
    if (service.id === editingId) draft.reset();
    await tellOutcome(toast, (onRefused) => deleteService(service.id, onRefused), `Removed ${service.name}.`);
  };

  return {
    total: services.length,
    chips,
    filter,
    setFilter,
    shown,
    form,
    change: draft.change,
    check,
    editing: editingId !== null,
    submit,
    cancel: draft.reset,
    edit: (service: Service) => draft.load(service.id, formFromService(service)),
    toggle,
    remove,
  };
}
