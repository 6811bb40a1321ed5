import { useEffect, useRef, useState } from 'react';

/**
 * A form that adds a row or edits one. After a refused save the typed form comes back,
 * unless the user has already begun another since.
 */
export function useEditForm<F extends object>(empty: F) {
  const [editingId, setEditingId] = useState<string | null>(null);
  const [form, setForm] = useState<F>(empty);
  const latest = useRef({ editingId, form });
  useEffect(() => {
    latest.current = { editingId, form };
  });

  const reset = () => {
    setEditingId(null);
    setForm(empty);
  };
  return {
    editingId,
    form,
    reset,
    load: (id: string, loaded: F) => {
      setEditingId(id);
      setForm(loaded);
    },
    change: (patch: Partial<F>) => setForm((current) => ({ ...current, ...patch })),
    /** What `tellOutcome` calls after a refusal of the save of `typed`. */
    giveBack: (typed: F, id: string | null) => () => {
      const now = latest.current;
      if (now.editingId !== null || now.form !== empty) return;
      setEditingId(id);
      setForm(typed);
    },
  };
}
