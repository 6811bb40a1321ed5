// The fixed slots of every day, whatever the salon's hours and working days.

export const TIME_SLOTS = [
  '10:00 AM',
  '10:30 AM',
  '11:00 AM',
  '11:30 AM',
  '12:00 PM',
  '12:30 PM',
  '01:00 PM',
  '01:30 PM',
  '02:00 PM',
  '02:30 PM',
  '03:00 PM',
  '03:30 PM',
  '04:00 PM',
  '04:30 PM',
  '05:00 PM',
  '05:30 PM',
  '06:00 PM',
  '06:30 PM',
  '07:00 PM',
] as const;

export type TimeSlot = (typeof TIME_SLOTS)[number];

/** Noon is "12:00 PM", so the afternoon starts there. */
export const isMorningSlot = (slot: string): boolean => slot.endsWith('AM');

export const MORNING_SLOTS: readonly TimeSlot[] = TIME_SLOTS.filter(isMorningSlot);
export const AFTERNOON_SLOTS: readonly TimeSlot[] = TIME_SLOTS.filter((slot) => !isMorningSlot(slot));
