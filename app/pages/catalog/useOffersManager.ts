import { useState } from 'react';
import { useCatalog } from '../../data/providers/CatalogProvider';
import { useWhatsAppSending } from '../../data/providers/WhatsAppLogProvider';
import type { Offer } from '../../data/rows';
import { useFigures } from '../../data/useFigures';
import { confirmAction } from '../../shell/confirmAction';
import { toDateKey } from '../../shell/dates';
import { useToast } from '../../ui';
import { FIGURES_POLL_MS } from '../reports/figuresAnswers';
import { decodeLastVisits, LAST_VISITS_PATH } from './lastVisitsAnswer';
import {
  audienceNumbers,
  EMPTY_OFFER_FORM,
  formFromOffer,
  isOfferActive,
  isOfferFormValid,
  NO_AUDIENCE_MESSAGE,
  offerFromForm,
  type LastVisit,
  type OfferAudience,
} from './offers';
import { tellOutcome } from './tellOutcome';
import { useOfferBroadcast } from './useOfferBroadcast';
import { useEditForm } from './useEditForm';

const VISIT_TABLES = ['appointments'];
const NO_VISITS: ReadonlyMap<string, LastVisit> = new Map();

/** The offers block's state and commands; nothing of it is stored. */
export function useOffersManager() {
  const { offers, addOffer, updateOffer, deleteOffer } = useCatalog();
  const { answer: visitsRead } = useFigures(LAST_VISITS_PATH, decodeLastVisits, { tables: VISIT_TABLES, pollMs: FIGURES_POLL_MS });
  const audienceRead = visitsRead !== null;
  const lastVisits = visitsRead ?? NO_VISITS;
  const { sendAndRecord } = useWhatsAppSending();

  const toast = useToast();
  const draft = useEditForm(EMPTY_OFFER_FORM);
  const { editingId, form } = draft;
  const [audiences, setAudiences] = useState<Record<string, OfferAudience>>({});
  const [results, setResults] = useState<Record<string, string>>({});
  const broadcasting = useOfferBroadcast(sendAndRecord, (offerId, text) =>
    setResults((current) => ({ ...current, [offerId]: text })),
  );

  const today = toDateKey(new Date());
  const valid = isOfferFormValid(form);

  const save = () => {
    if (!valid) return;
    const title = form.title.trim();
    if (editingId !== null) {
      const row = offers.find((offer) => offer.id === editingId);
      if (row) {
        const fields = offerFromForm(form, isOfferActive(row));
        void tellOutcome(toast, (onRefused) => updateOffer(row.id, fields, onRefused), `Saved ${title}.`, draft.giveBack(form, row.id));
      }
    } else {
      const fields = offerFromForm(form, true);
      void tellOutcome(toast, (onRefused) => addOffer(fields, onRefused), `Added ${title}.`, draft.giveBack(form, null));
    }
    draft.reset();
  };

  const toggle = (offer: Offer) => {
    const active = !isOfferActive(offer);
    void tellOutcome(
      toast,
      (onRefused) => updateOffer(offer.id, { ...offer, active }, onRefused),
      `${offer.title} is ${active ? 'active' : 'inactive'}.`,
    );
  };

  const remove = async (offer: Offer) => {
    if (!(await confirmAction('Remove this offer?'))) return;
    if (offer.id === editingId) draft.reset();
    // A broadcast of the offer ends with it, so that it neither runs on without its panel nor
    // holds every other offer's send button.
    broadcasting.stopOffer(offer.id);
    await tellOutcome(toast, (onRefused) => deleteOffer(offer.id, onRefused), `Removed ${offer.title}.`);
  };

  const broadcast = async (offer: Offer) => {
    // One broadcast at a time, and never to part of the audience.
    if (broadcasting.progress || !audienceRead) return;
    const numbers = audienceNumbers(lastVisits, audiences[offer.id] ?? 'all', Date.now());
    if (numbers.length === 0) {
      setResults((current) => ({ ...current, [offer.id]: NO_AUDIENCE_MESSAGE }));
      return;
    }
    await broadcasting.start(offer, numbers, lastVisits);
  };

  return {
    offers,
    today,
    form,
    change: draft.change,
    valid,
    editing: editingId !== null,
    save,
    cancel: draft.reset,
    edit: (offer: Offer) => draft.load(offer.id, formFromOffer(offer)),
    toggle,
    remove,
    audienceOf: (offer: Offer): OfferAudience => audiences[offer.id] ?? 'all',
    chooseAudience: (offer: Offer, audience: OfferAudience) =>
      setAudiences((current) => ({ ...current, [offer.id]: audience })),
    resultOf: (offer: Offer): string | undefined => results[offer.id],
    sendingId: broadcasting.progress?.offerId ?? null,
    /** The audience is drawn from every appointment: no send before the core has answered it. */
    audienceRead,
    progress: broadcasting.progress,
    next: broadcasting.next,
    stop: broadcasting.stop,
    broadcast,
  };
}
