import { useCallback, useMemo, useRef, useState } from 'react';
import { useInventory } from '../../data/providers/InventoryProvider';
import { refusalOf } from '../../data/refusalOf';
import { confirmAction } from '../../shell/confirmAction';
import { useToast } from '../../ui';
import { EMPTY_PRODUCT_FORM, formValuesOf, readProductForm, type ProductFormValues } from './productForm';
import { STOCK_IN_PROPOSAL, stockInQuestion, unitsReceived } from './stockIn';
import { inventorySummary } from './summary';
import type { InventoryItem } from './types';

export interface ProductFormState {
  open: boolean;
  /** The item being edited; none while the form adds a product. */
  editingId: string | null;
  values: ProductFormValues;
  message: string | null;
}

const CLOSED: ProductFormState = { open: false, editingId: null, values: EMPTY_PRODUCT_FORM, message: null };

export const removeQuestion = (product: string) => `Remove "${product}" from inventory?`;

/** The Inventory page's state and commands; no markup. */
export function useInventoryPage() {
  const inventory = useInventory();
  const { items, itemsLoaded } = inventory;
  const toast = useToast();
  const summary = useMemo(() => inventorySummary(items, itemsLoaded), [items, itemsLoaded]);
  const [form, setFormState] = useState<ProductFormState>(CLOSED);
  // The form of this moment, for answers that arrive after it has moved on.
  const formRef = useRef(form);
  const setForm = useCallback((next: ProductFormState) => {
    formRef.current = next;
    setFormState(next);
  }, []);

  const openAdd = () => setForm({ ...CLOSED, open: true });
  const openEdit = (item: InventoryItem) => setForm({ open: true, editingId: item.id, values: formValuesOf(item), message: null });
  const cancel = () => setForm(CLOSED);
  const setField = <K extends keyof ProductFormValues>(name: K, value: ProductFormValues[K]) =>
    setForm({ ...formRef.current, values: { ...formRef.current.values, [name]: value } });

  // The form closes before the core answers; a refusal brings back what was typed,
  // unless another form has been opened since.
  const refused = (state: ProductFormState, message: string) => {
    if (formRef.current.open) toast.refused(message);
    else setForm({ ...state, open: true, message });
  };

  const save = () => {
    const state = formRef.current;
    const result = readProductForm(state.values);
    if ('message' in result) {
      setForm({ ...state, message: result.message });
      return;
    }
    setForm(CLOSED);
    const { editingId } = state;
    if (editingId === null) {
      void inventory.addItem(result.fields, (message) => refused(state, message)).then((stored) => {
        if (stored) toast.done(`Added "${stored.product}".`);
      });
      return;
    }
    const stored = items.find((item) => item.id === editingId);
    if (!stored) return;
    const fields = { ...result.fields, usedThisMonthValue: stored.usedThisMonthValue, retailSoldValue: stored.retailSoldValue };
    void refusalOf((onRefused) => inventory.updateItem(editingId, fields, onRefused)).then((message) => (message === undefined ? toast.done(`Saved "${result.fields.product}".`) : refused(state, message)));
  };

  const stockIn = async (item: InventoryItem) => {
    // The one prompt that stays the web view's own dialog.
    const units = unitsReceived(window.prompt(stockInQuestion(item.product), STOCK_IN_PROPOSAL));
    if (units === undefined) return;
    const message = await refusalOf((onRefused) => inventory.stockIn(item.id, units, onRefused));
    if (message === undefined) toast.done(`${units} units of "${item.product}" booked in.`);
    else toast.refused(message);
  };

  const reorder = async (item: InventoryItem) => {
    const message = await refusalOf((onRefused) => inventory.reorder(item.id, onRefused));
    if (message === undefined) toast.done(`Reordered "${item.product}".`);
    else toast.refused(message);
  };

  const remove = async (item: InventoryItem) => {
    if (!(await confirmAction(removeQuestion(item.product)))) return;
    const message = await refusalOf((onRefused) => inventory.deleteItem(item.id, onRefused));
    if (message === undefined) toast.done(`Removed "${item.product}".`);
    else toast.refused(message);
  };

  return { items, loaded: itemsLoaded, summary, form, openAdd, openEdit, cancel, setField, save, stockIn, reorder, remove };
}
