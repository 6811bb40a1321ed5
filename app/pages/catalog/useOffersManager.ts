import { useMemo, useRef, useState } from 'react';
import { useAppointments } from '../../data/providers/AppointmentsProvider';
import { useCatalog } from '../../data/providers/CatalogProvider';
import { useWhatsAppLog } from '../../data/providers/WhatsAppLogProvider';
import type { Offer } from '../../data/rows';
import { confirmAction } from '../../shell/confirmAction';
import { toDateKey } from '../../shell/dates';
import {
  audienceNumbers,
  broadcastOffer,
  EMPTY_OFFER_FORM,
  formFromOffer,
  isOfferActive,
  isOfferFormValid,
  lastVisitByMobile,
  NO_AUDIENCE_MESSAGE,
  offerFromForm,
  type OfferAudience,
  type OfferFormState,
  type VisitAppointment,
} from './offers';

/** The offers block's state and commands; nothing of it is stored. */
export function useOffersManager() {
  const { offers, addOffer, updateOffer, deleteOffer } = useCatalog();
  const { appointments } = useAppointments();
  const { sendAndLog } = useWhatsAppLog();

  const [editingId, setEditingId] = useState<string | null>(null);
  const [form, setForm] = useState<OfferFormState>(EMPTY_OFFER_FORM);
  const [audiences, setAudiences] = useState<Record<string, OfferAudience>>({});
  const [results, setResults] = useState<Record<string, string>>({});
  const [sendingId, setSendingId] = useState<string | null>(null);
  const sending = useRef(false);

  // Built once per change of the appointments list, not per broadcast.
  const lastVisits = useMemo(() => lastVisitByMobile(appointments as readonly VisitAppointment[]), [appointments]);
  const today = toDateKey(new Date());
  const valid = isOfferFormValid(form);

  const reset = () => {
    setEditingId(null);
    setForm(EMPTY_OFFER_FORM);
  };

  const save = () => {
    if (!valid) return;
    if (editingId !== null) {
      const row = offers.find((offer) => offer.id === editingId);
      if (row) updateOffer(editingId, offerFromForm(form, isOfferActive(row)));
    } else {
      void addOffer(offerFromForm(form, true));
    }
    reset();
  };

  const edit = (offer: Offer) => {
    setEditingId(offer.id);
    setForm(formFromOffer(offer));
  };

  const toggle = (offer: Offer) => updateOffer(offer.id, { ...offer, active: !isOfferActive(offer) });

  const remove = async (offer: Offer) => {
    if (!(await confirmAction('Remove this offer?'))) return;
    deleteOffer(offer.id);
    if (offer.id === editingId) reset();
  };

  const broadcast = async (offer: Offer) => {
    // One broadcast at a time.
    if (sending.current) return;
    const numbers = audienceNumbers(lastVisits, audiences[offer.id] ?? 'all', Date.now());
    if (numbers.length === 0) {
      setResults((current) => ({ ...current, [offer.id]: NO_AUDIENCE_MESSAGE }));
      return;
    }
    sending.current = true;
    setSendingId(offer.id);
    try {
      const result = await broadcastOffer(offer, numbers, lastVisits, sendAndLog);
      setResults((current) => ({ ...current, [offer.id]: result }));
    } finally {
      sending.current = false;
      setSendingId(null);
    }
  };

  return {
    offers,
    today,
    form,
    change: (patch: Partial<OfferFormState>) => setForm((current) => ({ ...current, ...patch })),
    valid,
    editing: editingId !== null,
    save,
    cancel: reset,
    edit,
    toggle,
    remove,
    audienceOf: (offer: Offer): OfferAudience => audiences[offer.id] ?? 'all',
    chooseAudience: (offer: Offer, audience: OfferAudience) =>
      setAudiences((current) => ({ ...current, [offer.id]: audience })),
    resultOf: (offer: Offer): string | undefined => results[offer.id],
    sendingId,
    broadcast,
  };
}
