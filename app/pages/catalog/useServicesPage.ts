import { useMemo, useState } from 'react';
import { useCatalog } from '../../data/providers/CatalogProvider';
import type { Service } from '../../data/rows';
import { confirmAction } from '../../shell/confirmAction';
import {
  categoryChips,
  checkServiceForm,
  EMPTY_SERVICE_FORM,
  formFromService,
  isServiceEnabled,
  serviceFromForm,
  servicesIn,
  type CategoryFilter,
  type ServiceFormState,
} from './services';

export interface ServiceNotice {
  tone: 'done' | 'refused';
  text: string;
}

/** The Services page's state and commands; no markup. */
export function useServicesPage() {
  const { services, addService, updateService, deleteService } = useCatalog();
  const [filter, setFilter] = useState<CategoryFilter>(null);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [form, setForm] = useState<ServiceFormState>(EMPTY_SERVICE_FORM);
  const [notice, setNotice] = useState<ServiceNotice | null>(null);

  const chips = useMemo(() => categoryChips(services), [services]);
  const shown = useMemo(() => servicesIn(services, filter), [services, filter]);
  const check = checkServiceForm(form);

  const reset = () => {
    setEditingId(null);
    setForm(EMPTY_SERVICE_FORM);
  };

  const change = (patch: Partial<ServiceFormState>) => setForm((current) => ({ ...current, ...patch }));

  const submit = () => {
    if (!check.canSubmit) return;
    if (editingId !== null) {
      // The enabled state of this moment: a toggle while editing is kept.
      const row = services.find((service) => service.id === editingId);
      if (row) {
        updateService(editingId, serviceFromForm(form, isServiceEnabled(row)));
        setNotice({ tone: 'done', text: `Saved ${form.name.trim()}.` });
      }
    } else {
      const name = form.name.trim();
      void addService(serviceFromForm(form, true)).then((stored) => {
        setNotice(stored ? { tone: 'done', text: `Added ${name}.` } : { tone: 'refused', text: `${name} was not saved.` });
      });
    }
    reset();
  };

  const edit = (service: Service) => {
    setEditingId(service.id);
    setForm(formFromService(service));
  };

  const toggle = (service: Service) => {
    const enabled = !isServiceEnabled(service);
    updateService(service.id, { ...service, enabled });
    setNotice({ tone: 'done', text: `${service.name} is ${enabled ? 'enabled' : 'disabled'}.` });
  };

  const remove = async (service: Service) => {
    if (!(await confirmAction('Remove this service?'))) return;
    deleteService(service.id);
    if (service.id === editingId) reset();
    setNotice({ tone: 'done', text: `Removed ${service.name}.` });
  };

  return {
    total: services.length,
    chips,
    filter,
    setFilter,
    shown,
    form,
    change,
    check,
    editing: editingId !== null,
    submit,
    cancel: reset,
    edit,
    toggle,
    remove,
    notice,
    clearNotice: () => setNotice(null),
  };
}
