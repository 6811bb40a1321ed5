// Offers: their derived status, discount texts, the form's rules, and the audiences
// of a WhatsApp broadcast drawn from the appointment book.
import type { DiscountType, Offer } from '../../data/rows';
import { formatRupees } from '../../shell/money';

export type { DiscountType, Offer };

export type OfferStatus = 'live' | 'scheduled' | 'expired' | 'inactive';

export interface OfferStatusStyle {
  label: string;
  /** CSS colour values of the design tokens. */
  text: string;
  fill: string;
}

export const OFFER_STATUS_STYLES: Readonly<Record<OfferStatus, OfferStatusStyle>> = {
  live: { label: 'Live', text: 'var(--color-good)', fill: 'var(--color-good-soft)' },
  scheduled: { label: 'Scheduled', text: 'var(--color-warning)', fill: 'var(--color-warning-soft)' },
  expired: { label: 'Expired', text: 'var(--color-critical)', fill: 'var(--color-critical-soft)' },
  inactive: { label: 'Inactive', text: 'var(--color-text-muted)', fill: 'var(--color-overlay)' },
};

/** A row without the flag counts as active. */
export function isOfferActive(offer: Pick<Offer, 'active'>): boolean {
  return offer.active !== false;
}

/**
 * The status on the local day `today` (a date key). Both ends are inclusive; an
 * inactive offer is never shown as expired, and a passed end wins over a start ahead.
 */
export function offerStatus(offer: Pick<Offer, 'active' | 'startDate' | 'endDate'>, today: string): OfferStatus {
  if (!isOfferActive(offer)) return 'inactive';
  if (offer.endDate && offer.endDate < today) return 'expired';
  if (offer.startDate && offer.startDate > today) return 'scheduled';
  return 'live';
}

/** A non-zero usage limit; absent or 0 means none. */
export function usageLimitOf(offer: Pick<Offer, 'usageLimit'>): number | null {
  return typeof offer.usageLimit === 'number' && offer.usageLimit !== 0 ? offer.usageLimit : null;
}

/** What the customer mode shows: live today, and under its usage limit when one is set. */
export function isOfferOpenToCustomers(offer: Pick<Offer, 'active' | 'startDate' | 'endDate' | 'usageLimit' | 'timesUsed'>, today: string): boolean {
  const limit = usageLimitOf(offer);
  return offerStatus(offer, today) === 'live' && (limit === null || offer.timesUsed < limit);
}

/** "Used 3 / 10 times", or "Used 3 times" without a limit. */
export function usageText(offer: Pick<Offer, 'timesUsed' | 'usageLimit'>): string {
  const limit = usageLimitOf(offer);
  return `Used ${offer.timesUsed}${limit === null ? '' : ` / ${limit}`} times`;
}

/** "12.5% off" or "Flat ₹1,50,000 off". */
export function discountText(type: DiscountType, value: number): string {
  return type === 'percent' ? `${String(value)}% off` : `Flat ${formatRupees(value)} off`;
}

/** Number inputs hold null while empty and NaN while their text is no number. */
export interface OfferFormState {
  title: string;
  description: string;
  discountType: DiscountType;
  discount: number | null;
  couponCode: string;
  usageLimit: number | null;
  startDate: string;
  endDate: string;
}

export const EMPTY_OFFER_FORM: OfferFormState = {
  title: '',
  description: '',
  discountType: 'percent',
  discount: null,
  couponCode: '',
  usageLimit: null,
  startDate: '',
  endDate: '',
};

/**
 * Title, description and a finite discount (0, negative and above 100 % included); a
 * usage limit, when typed, must be a number, or it would be lost on save.
 */
export function isOfferFormValid(form: OfferFormState): boolean {
  return (
    form.title.trim() !== '' &&
    form.description.trim() !== '' &&
    form.discount !== null &&
    Number.isFinite(form.discount) &&
    (form.usageLimit === null || Number.isFinite(form.usageLimit))
  );
}

/**
 * The offer's fields from a valid form. Optional fields left empty are given as
 * undefined, so that saving an edit removes them from the row.
 */
export function offerFromForm(form: OfferFormState, active: boolean): Omit<Offer, 'id' | 'timesUsed'> {
  const value = form.discount ?? 0;
  const couponCode = form.couponCode.trim();
  return {
    title: form.title.trim(),
    description: form.description.trim(),
    discount: discountText(form.discountType, value),
    discountType: form.discountType,
    discountValue: value,
    couponCode: couponCode === '' ? undefined : couponCode,
    startDate: form.startDate === '' ? undefined : form.startDate,
    endDate: form.endDate === '' ? undefined : form.endDate,
    usageLimit: form.usageLimit ?? undefined,
    active,
  };
}

export function formFromOffer(offer: Offer): OfferFormState {
  return {
    title: offer.title,
    description: offer.description,
    discountType: offer.discountType === 'flat' ? 'flat' : 'percent',
    discount: offer.discountValue,
    couponCode: offer.couponCode ?? '',
    usageLimit: usageLimitOf(offer),
    startDate: offer.startDate ?? '',
    endDate: offer.endDate ?? '',
  };
}

/** The WhatsApp text: title — discount, the description, and the coupon when there is one. */
export function offerMessage(offer: Pick<Offer, 'title' | 'discount' | 'description' | 'couponCode'>): string {
  const lines = [`${offer.title} — ${offer.discount}`, offer.description];
  if (offer.couponCode) lines.push(`Coupon: ${offer.couponCode}`);
  return lines.join('\n');
}

export type OfferAudience = 'all' | 'recent30' | 'inactive60';

export const OFFER_AUDIENCES: readonly { id: OfferAudience; label: string }[] = [
  { id: 'all', label: 'All customers' },
  { id: 'recent30', label: 'Visited in last 30 days' },
  { id: 'inactive60', label: 'Not visited in 60+ days' },
];

/** The fields of an appointment that the audiences read. */
export interface VisitAppointment {
  id: string;
  mobile?: unknown;
  clientName?: unknown;
  date?: unknown;
}

export interface LastVisit {
  /** The latest date key, or empty text when that appointment had none. */
  last: string;
  name: string;
}

/**
 * Each stored number (exactly as stored) with its latest visit, in the order numbers
 * first occur. Every appointment counts, cancelled and future ones too; on an equal
 * date the earlier appointment's name stays.
 */
export function lastVisitByMobile(appointments: readonly VisitAppointment[]): Map<string, LastVisit> {
  const table = new Map<string, LastVisit>();
  for (const appointment of appointments) {
    const mobile = typeof appointment.mobile === 'string' ? appointment.mobile : '';
    if (mobile === '') continue;
    const date = typeof appointment.date === 'string' ? appointment.date : '';
    const name = typeof appointment.clientName === 'string' ? appointment.clientName : '';
    const entry = table.get(mobile);
    if (!entry) table.set(mobile, { last: date, name });
    else if (date > entry.last) table.set(mobile, { last: date, name });
  }
  return table;
}

const DAY_MS = 86_400_000;

/** Days since a date key read as midnight UTC, not cut to whole days; no date is forever. */
function daysSince(last: string, now: number): number {
  if (last === '') return Infinity;
  const instant = Date.parse(`${last.slice(0, 10)}T00:00:00Z`);
  return Number.isNaN(instant) ? Infinity : (now - instant) / DAY_MS;
}

export function audienceNumbers(table: ReadonlyMap<string, LastVisit>, audience: OfferAudience, now: number): string[] {
  const numbers: string[] = [];
  for (const [mobile, { last }] of table) {
    if (audience === 'all') numbers.push(mobile);
    else if (audience === 'recent30' && daysSince(last, now) <= 30) numbers.push(mobile);
    else if (audience === 'inactive60' && daysSince(last, now) >= 60) numbers.push(mobile);
  }
  return numbers;
}

export const NO_AUDIENCE_MESSAGE = 'No customers match this audience yet.';

/** The text left under an offer once its broadcast ends, by the last hand-over or by Stop. */
export function broadcastResult(sent: number, total: number, failed: boolean, stopped = false): string {
  const start = stopped ? 'Stopped: sent' : 'Sent';
  return failed
    ? `${start} to ${sent} of ${total}. Check WhatsApp settings — sending is not configured.`
    : `${start} to ${sent} of ${total} customers.`;
}

/** The question asked before a broadcast opens its first chat. */
export function broadcastQuestion(title: string, count: number): string {
  const customers = count === 1 ? '1 customer' : `${count} customers`;
  return `Send “${title}” on WhatsApp to ${customers}? One chat opens at a time; press Next for each following one.`;
}
