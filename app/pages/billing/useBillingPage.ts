import { useCallback, useMemo, useReducer, useRef, useState } from 'react';
import { BILL_ID_PREFIX, useBillingAsRead } from '../../data/providers/BillingProvider';
import { useCatalog } from '../../data/providers/CatalogProvider';
import { useSettings } from '../../data/providers/SettingsProvider';
import { useWhatsAppSending } from '../../data/providers/WhatsAppLogProvider';
import { PDF_NOT_SAVED_MESSAGE, sendWhatsAppDocument } from '../../messaging/whatsapp';
import { confirmAction } from '../../shell/confirmAction';
import { useAttemptId } from '../../data/useAttemptId';
import { todayDateKey } from '../../shell/dates';
import { useTodayKey } from '../../shell/useTodayKey';
import { billFileName } from './billNumbers';
import { billPdfBase64, downloadBillPdf } from './billPdf';
import { billWhatsAppText } from './billText';
import { billTotals } from './billTotals';
import { useBillWrites } from './billWrites';
import { startOnlinePayment } from './onlinePayment';
import { billToCollect, changeOpenBill, emptyOpenBill, isCollectable, onDay, type OpenBillChange } from './openBill';
import { ALL_CATEGORIES, inCategory, lineFor, offeredServices, serviceCategories, type SaleService } from './saleServices';
import type { Bill } from './types';
import { useBillNumberPreview } from './useBillNumberPreview';
import { useBillsWindow } from './useBillsWindow';
import type { SaveOutcome } from '../../platform/files';

export const SAVE_FAILED_NOTE = 'The bill could not be saved. Check the connection and try again — nothing was lost from the form.';
export const FALLBACK_SENT_NOTE = 'Opened WhatsApp + downloaded the bill PDF — attach it in the chat and send.';
export const FALLBACK_FAILED_NOTE = 'Could not send — check WhatsApp settings.';
export const TEXT_SENT_NOTE = 'Opened WhatsApp with the bill as text — tap Send in the chat.';
export const PDF_NOT_SAVED_NOTE = PDF_NOT_SAVED_MESSAGE;
export const savedNote = (path: string) => `Saved the bill PDF to ${path}.`;
export const savedAndOpenedNote = (path: string) => `Saved the bill PDF to ${path} and opened WhatsApp — attach it in the chat and send.`;
export const savedNotOpenedNote = (path: string) => `Saved the bill PDF to ${path}, but WhatsApp could not be opened.`;

/** The bill's note after "Download PDF"; none where the browser keeps its own downloads. */
export function downloadNote(outcome: SaveOutcome): string | null {
  if (outcome.status === 'failed') return PDF_NOT_SAVED_NOTE;
  return outcome.status === 'saved' && outcome.path !== null ? savedNote(outcome.path) : null;
}
export const BILLING_FORM_ID = 'billing-form';

/** The point of sale: the open bill, its totals and every command of the page. */
export function useBillingPage() {
  // The past bills are read a window at a time; the whole table is never read here.
  const { bills, addBill } = useBillingAsRead();
  const past = useBillsWindow();
  const { togglePaid, markWhatsappSent, remove: removeBill } = useBillWrites(past);
  const { services, staff } = useCatalog();
  const { settings } = useSettings();
  const { sendAndLog } = useWhatsAppSending();

  const [typed, dispatch] = useReducer(changeOpenBill, undefined, emptyOpenBill);
  // A day not set by the user follows the clock while the page stays open, and is read
  // again when the bill is saved.
  const today = useTodayKey();
  const bill = onDay(typed, today);
  // Every try of one open bill goes under one id: a bill stored whose answer was lost is
  // found stored at the retry, not stored again.
  const attempt = useAttemptId(BILL_ID_PREFIX, bills);
  const [category, setCategory] = useState(ALL_CATEGORIES);
  const [checkoutRunning, setCheckoutRunning] = useState(false);
  const [saving, setSaving] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const [collectedNumber, setCollectedNumber] = useState<string | null>(null);
  const [sendingId, setSendingId] = useState<string | null>(null);
  const [billNotes, setBillNotes] = useState<Record<string, string>>({});
  // State updates land after the click; the ref stops a second collect at once.
  const busy = useRef(false);

  const offered = useMemo(() => offeredServices(services), [services]);
  const categories = useMemo(() => serviceCategories(offered), [offered]);
  const tiles = useMemo(() => inCategory(offered, category), [offered, category]);
  const totals = useMemo(
    () => billTotals(bill.items, bill.discount, settings.taxPercent, bill.splitOn ? bill.splitParts : []),
    [bill.items, bill.discount, settings.taxPercent, bill.splitOn, bill.splitParts],
  );
  // The core numbers the bill when it stores it; this is the number it will most likely give.
  const preview = useBillNumberPreview(bill.date, settings.invoicePrefix, today);
  const collectable = isCollectable(bill, totals);

  const change = useCallback((next: OpenBillChange) => dispatch(next), []);

  const addService = useCallback((service: SaleService) => {
    dispatch({ type: 'addItem', item: lineFor(service) });
    setCollectedNumber(null);
  }, []);

  const park = () => {
    dispatch({ type: 'reset' });
    attempt.renew();
    setNote(null);
    setCollectedNumber(null);
  };

  const collect = async () => {
    if (!collectable || busy.current) return;
    busy.current = true;
    try {
      if (!bill.splitOn && bill.paymentMode === 'online') {
        setCheckoutRunning(true);
        setNote(null);
        let paid;
        try {
          paid = await startOnlinePayment({
            amount: totals.payable,
            receipt: `bill-${Date.now()}`,
            customerName: bill.customerName,
            customerContact: bill.mobile,
          });
        } finally {
          setCheckoutRunning(false);
        }
        setNote(paid.message);
        if (!paid.ok) return;
      }
      setSaving(true);
      let stored;
      try {
        const saved = onDay(typed, todayDateKey());
        stored = await addBill(billToCollect(saved, totals, preview, staff), attempt.current());
      } catch {
        stored = undefined;
      } finally {
        // The button never stays on "Processing…", whatever the save did.
        setSaving(false);
      }
      if (!stored) {
        setNote(SAVE_FAILED_NOTE);
        return;
      }
      dispatch({ type: 'reset' });
      attempt.renew();
      setNote(null);
      setCollectedNumber(stored.billNumber);
      document.getElementById(BILLING_FORM_ID)?.scrollIntoView?.({ behavior: 'smooth', block: 'start' });
    } finally {
      busy.current = false;
    }
  };

  const salonName = settings.salonName;
  const remove = useCallback(
    async (target: Bill) => {
      if (await confirmAction(`Delete bill ${target.billNumber}? This cannot be undone.`)) await removeBill(target);
    },
    [removeBill],
  );

  const download = useCallback(
    async (target: Bill) => {
      const note = downloadNote(await downloadBillPdf(salonName, target));
      if (note !== null) setBillNotes((notes) => ({ ...notes, [target.id]: note }));
    },
    [salonName],
  );

  const sendOnWhatsApp = useCallback(
    async (target: Bill) => {
      const noteFor = (text: string) => setBillNotes((notes) => ({ ...notes, [target.id]: text }));
      setSendingId(target.id);
      try {
        const pdf = billPdfBase64(salonName, target);
        const caption = `Bill ${target.billNumber} from ${salonName}`;
        const handed = await sendWhatsAppDocument(target.mobile, billFileName(target.billNumber), caption, pdf);
        const openChat = () =>
          sendAndLog({
            to: target.mobile,
            customerName: target.customerName,
            type: 'bill',
            message: billWhatsAppText(salonName, target),
          });
        if (handed.ok && handed.savedAt !== undefined) {
          // Saved on the desktop: sent only once the chat has been opened too.
          if (await openChat()) {
            markWhatsappSent(target);
            noteFor(savedAndOpenedNote(handed.savedAt));
          } else {
            noteFor(savedNotOpenedNote(handed.savedAt));
          }
        } else if (handed.ok) {
          markWhatsappSent(target);
          noteFor(handed.message);
        } else if (handed.notConfigured) {
          const opened = await openChat();
          if (opened && handed.cancelled) {
            // The user has just declined to save the file; asking again would only repeat it.
            markWhatsappSent(target);
            noteFor(TEXT_SENT_NOTE);
          } else if (opened) {
            markWhatsappSent(target);
            const saved = await downloadBillPdf(salonName, target);
            noteFor(saved.status === 'failed' ? `${TEXT_SENT_NOTE} ${PDF_NOT_SAVED_NOTE}` : FALLBACK_SENT_NOTE);
          } else {
            noteFor(FALLBACK_FAILED_NOTE);
          }
        } else {
          noteFor(handed.message);
        }
      } finally {
        setSendingId(null);
      }
    },
    [salonName, markWhatsappSent, sendAndLog],
  );

  return {
    bill,
    change,
    category,
    setCategory,
    categories,
    tiles,
    staff,
    totals,
    taxPercent: settings.taxPercent,
    preview,
    collectable,
    processing: checkoutRunning || saving,
    note,
    collectedNumber,
    addService,
    park,
    collect,
    pastBills: past.rows,
    pastBillsRead: past.answered,
    sendingId,
    billNotes,
    togglePaid,
    remove,
    download,
    sendOnWhatsApp,
  };
}

export type BillingPageModel = ReturnType<typeof useBillingPage>;
