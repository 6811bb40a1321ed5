import type { SalonSettings, Weekday } from '../../data/settings';

export const WEEKDAYS: readonly Weekday[] = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];

/** What the page edits: the settings as texts, as the fields hold them. */
export interface SettingsFormState {
  salonName: string;
  address: string;
  email: string;
  /** A data URL, a path, or null for no logo. */
  logoUrl: string | null;
  phone: string;
  whatsappNumber: string;
  openingTime: string;
  closingTime: string;
  workingDays: Weekday[];
  /** null while empty (saved as 0), NaN while the field holds no number. */
  tax: number | null;
  invoicePrefix: string;
}

const isWeekday = (value: unknown): value is Weekday => WEEKDAYS.includes(value as Weekday);

// A record restored from elsewhere may hold anything; the fields want text.
const text = (value: unknown): string => (typeof value === 'string' ? value : '');

export function formFromSettings(settings: SalonSettings): SettingsFormState {
  return {
    salonName: text(settings.salonName),
    address: text(settings.address),
    email: text(settings.email),
    logoUrl: typeof settings.logoUrl === 'string' && settings.logoUrl !== '' ? settings.logoUrl : null,
    phone: text(settings.phone),
    whatsappNumber: text(settings.whatsappNumber),
    openingTime: text(settings.openingTime),
    closingTime: text(settings.closingTime),
    workingDays: Array.isArray(settings.workingDays) ? settings.workingDays.filter(isWeekday) : [],
    tax: typeof settings.taxPercent === 'number' && Number.isFinite(settings.taxPercent) ? settings.taxPercent : 0,
    invoicePrefix: text(settings.invoicePrefix),
  };
}

// JSON has no place for NaN or infinities; they would be stored as null. The page refuses them before saving.
const taxOf = (tax: number | null): number => (tax !== null && Number.isFinite(tax) ? tax : 0);

/** The sentence that keeps the form from being saved, or null. */
export function formProblem(form: SettingsFormState): string | null {
  return form.tax !== null && !Number.isFinite(form.tax) ? 'Tax (%) must be a number, such as 2.5.' : null;
}

/** The whole record a save writes: every field, also those of tabs never opened. */
export function settingsFromForm(form: SettingsFormState): SalonSettings {
  return {
    salonName: form.salonName.trim() || 'VELMORA',
    address: form.address.trim(),
    email: form.email.trim(),
    logoUrl: form.logoUrl,
    phone: form.phone.trim(),
    whatsappNumber: form.whatsappNumber.trim(),
    openingTime: form.openingTime,
    closingTime: form.closingTime,
    workingDays: [...form.workingDays],
    taxPercent: taxOf(form.tax),
    invoicePrefix: form.invoicePrefix.trim() || 'VL',
  };
}

/** Switches a day off, or on at the end of the list, so the stored order is the order of switching on. */
export function toggleDay(days: readonly Weekday[], day: Weekday): Weekday[] {
  return days.includes(day) ? days.filter((d) => d !== day) : [...days, day];
}
