import { z } from './zod';
import type { SalonSettings } from '../settings';
import { optionalNumber, textList } from './fields';

const WEEKDAYS = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'] as const;
const maybeText = z.string().optional().catch(undefined);

// Each field of the stored settings as the screens can use it; one of the wrong
// type is left out, so the default shows in its place.
const schema = z.looseObject({
  salonName: maybeText,
  address: maybeText,
  email: maybeText,
  logoUrl: z.string().nullable().optional().catch(undefined),
  phone: maybeText,
  whatsappNumber: maybeText,
  openingTime: maybeText,
  closingTime: maybeText,
  workingDays: textList
    .transform((days) => days.filter((day): day is SalonSettings['workingDays'][number] => (WEEKDAYS as readonly string[]).includes(day)))
    .optional(),
  taxPercent: optionalNumber,
  invoicePrefix: maybeText,
});

export function decodeSettings(value: unknown): Partial<SalonSettings> {
  const result = schema.safeParse(value);
  if (!result.success) return {};
  // Fields that decoded to nothing are dropped, not kept as undefined over the defaults.
  return Object.fromEntries(Object.entries(result.data).filter(([, field]) => field !== undefined)) as Partial<SalonSettings>;
}
