// The salon's services: what the Services page composes, and the rules every
// page that bills, books or lists services shares.
import type { Service } from '../../data/rows';

export type { Service };

/** A row without `enabled` counts as enabled; a disabled service is offered nowhere. */
export function isServiceEnabled(service: Pick<Service, 'enabled'>): boolean {
  return service.enabled !== false;
}

/** The card shows the offer price only when it is neither null nor 0: 0 is how an owner says "no offer". */
export function showsOfferPrice(service: Pick<Service, 'offerPrice'>): boolean {
  return service.offerPrice !== null && service.offerPrice !== 0;
}

/** What a service costs wherever it is billed or booked: the price its card shows as the one to pay. */
export function chargedPrice(service: Pick<Service, 'price' | 'offerPrice'>): number {
  return showsOfferPrice(service) && service.offerPrice !== null ? service.offerPrice : service.price;
}

export interface CategoryChip {
  category: string;
  count: number;
}

const byLocale = new Intl.Collator(undefined, { sensitivity: 'base' });

// Lower-cased first: under a POSIX locale (LANG unset) the engine collates by character
// codes, which would put every lower-case category after all capitalised ones.
const byCategory = (a: string, b: string) =>
  byLocale.compare(a.toLowerCase(), b.toLowerCase()) || byLocale.compare(a, b) || (a < b ? -1 : a > b ? 1 : 0);

/**
 * One chip per category text (compared exactly, so Hair and hair are two), disabled
 * services counted too, ordered as the user's language sorts, case aside.
 */
export function categoryChips(services: readonly Service[]): CategoryChip[] {
  const counts = new Map<string, number>();
  for (const service of services) counts.set(service.category, (counts.get(service.category) ?? 0) + 1);
  return [...counts]
    .map(([category, count]) => ({ category, count }))
    .sort((a, b) => byCategory(a.category, b.category));
}

/** `null` is "All", a choice of its own apart from every category. */
export type CategoryFilter = string | null;

export function servicesIn(services: readonly Service[], filter: CategoryFilter): readonly Service[] {
  return filter === null ? services : services.filter((service) => service.category === filter);
}

/** Number inputs hold null while empty and NaN while their text is no number. */
export interface ServiceFormState {
  name: string;
  category: string;
  durationMinutes: number | null;
  price: number | null;
  offerPrice: number | null;
  description: string;
}

export const EMPTY_SERVICE_FORM: ServiceFormState = {
  name: '',
  category: '',
  durationMinutes: null,
  price: null,
  offerPrice: null,
  description: '',
};

export type WholeNumberField = 'durationMinutes' | 'price' | 'offerPrice';

export const WHOLE_NUMBER_MESSAGE = 'Enter a whole number.';

export interface ServiceFormCheck {
  /** The four required inputs hold something other than blanks. */
  filled: boolean;
  /** Inputs that hold a fraction, with the notice each shows. */
  notWhole: Partial<Record<WholeNumberField, string>>;
  canSubmit: boolean;
}

export function checkServiceForm(form: ServiceFormState): ServiceFormCheck {
  const filled = form.name.trim() !== '' && form.category.trim() !== '' && form.durationMinutes !== null && form.price !== null;
  const notWhole: Partial<Record<WholeNumberField, string>> = {};
  let numbers = true;
  for (const field of ['durationMinutes', 'price', 'offerPrice'] as const) {
    const value = form[field];
    if (value === null) continue;
    // Text that is no number at all is the number input's own notice.
    if (!Number.isFinite(value)) numbers = false;
    else if (!Number.isInteger(value)) notWhole[field] = WHOLE_NUMBER_MESSAGE;
  }
  return { filled, notWhole, canSubmit: filled && numbers && Object.keys(notWhole).length === 0 };
}

/**
 * The row's fields from a valid form. `description` is given as undefined when it is
 * empty, so that an edit removes it; 0, negatives and an offer price above the price
 * are stored as entered.
 */
export function serviceFromForm(form: ServiceFormState, enabled: boolean): Omit<Service, 'id'> {
  const description = form.description.trim();
  return {
    name: form.name.trim(),
    category: form.category.trim(),
    description: description === '' ? undefined : description,
    durationMinutes: form.durationMinutes ?? 0,
    price: form.price ?? 0,
    offerPrice: form.offerPrice,
    enabled,
  };
}

/** The form of an edited service; an offer price of 0 shows empty, so a save stores null. */
export function formFromService(service: Service): ServiceFormState {
  return {
    name: service.name,
    category: service.category,
    durationMinutes: service.durationMinutes,
    price: service.price,
    offerPrice: service.offerPrice === 0 ? null : service.offerPrice,
    description: service.description ?? '',
  };
}
