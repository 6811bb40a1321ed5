// @vitest-environment node
import type { Appointment } from './appointment';
import { dayLongMonth, dayOfMonth, dayShortMonth, monthYear, shortWeekday, weekdayDayMonth } from './bookingDates';
import {
  bookedAppointment,
  bookedNamesBySlot,
  canContinue,
  confirmationMessage,
  freeStylists,
  offeredDays,
  selectionOf,
  takenStylistIds,
  type BookableStylist,
  type BookingChoices,
} from './bookingRules';
import { AFTERNOON_SLOTS, MORNING_SLOTS, TIME_SLOTS } from './timeSlots';

const staff: BookableStylist[] = [
  { id: 'st-1', name: 'Meera', role: 'Senior Stylist', status: 'available' },
  { id: 'st-2', name: 'Ravi', role: 'Barber', status: 'available' },
  { id: 'st-3', name: 'Meera', role: 'Trainee', status: 'available' },
  { id: 'st-4', name: 'Kiran', role: 'Colourist', status: 'leave' },
  { id: 'st-5', name: 'Zoya', role: 'Nail Artist', status: 'busy' },
];

const at = (stylist: string, extra: Partial<Record<string, unknown>> = {}): Appointment =>
  ({ id: `ap-${stylist}`, date: '2025-03-05', time: '10:00 AM', stylist, status: 'confirmed', durationMinutes: 30, ...extra }) as Appointment;

describe('TIME_SLOTS', () => {
  it('runs every half hour from ten to seven, noon in the afternoon', () => {
    expect(TIME_SLOTS).toHaveLength(19);
    expect([TIME_SLOTS[0], TIME_SLOTS[18]]).toEqual(['10:00 AM', '07:00 PM']);
    expect(MORNING_SLOTS).toEqual(['10:00 AM', '10:30 AM', '11:00 AM', '11:30 AM']);
    expect(AFTERNOON_SLOTS.slice(0, 2)).toEqual(['12:00 PM', '12:30 PM']);
    expect(AFTERNOON_SLOTS).toHaveLength(15);
  });
});

describe('taken and free stylists', () => {
  const OFFERED = ['2025-03-05', '2025-03-06'];
  it.each<[string, Appointment[], string, string, string[]]>([
    ['a booking takes its stylist at that slot', [at('Ravi')], '2025-03-05', '10:00 AM', ['st-2']],
    ['another day is free', [at('Ravi')], '2025-03-06', '10:00 AM', []],
    ['a 90-minute visit does not take the next slot', [at('Ravi', { durationMinutes: 90 })], '2025-03-05', '10:30 AM', []],
    ['a cancelled one frees the stylist', [at('Ravi', { status: 'cancelled' })], '2025-03-05', '10:00 AM', []],
    ['a no-show still holds the slot', [at('Ravi', { status: 'no-show' })], '2025-03-05', '10:00 AM', ['st-2']],
    ['a pending one holds it', [at('Ravi', { status: 'pending' })], '2025-03-05', '10:00 AM', ['st-2']],
    ['"Any" takes nobody', [at('Any')], '2025-03-05', '10:00 AM', []],
    ['names match exactly', [at('ravi'), at('Ravi ')], '2025-03-05', '10:00 AM', []],
    ['a shared name takes only the first of them', [at('Meera')], '2025-03-05', '10:00 AM', ['st-1']],
    ['a day past the offered ones is not looked at', [at('Ravi', { date: '2025-03-07' })], '2025-03-07', '10:00 AM', []],
    ['a row without a date or time takes nobody', [at('Ravi', { date: 20250305 }), at('Ravi', { time: undefined })], '2025-03-05', '10:00 AM', []],
  ])('%s', (_, appointments, day, slot, taken) => {
    expect([...takenStylistIds(bookedNamesBySlot(appointments, OFFERED), staff, day, slot)]).toEqual(taken);
  });

  it('offers only available members who are free, in staff order, whatever the day', () => {
    const taken = takenStylistIds(bookedNamesBySlot([at('Ravi')], OFFERED), staff, '2025-03-05', '10:00 AM');
    expect(freeStylists(staff, taken).map((m) => m.id)).toEqual(['st-1', 'st-3']);
    expect(freeStylists(staff, new Set()).map((m) => m.id)).toEqual(['st-1', 'st-2', 'st-3']);
  });

  it('takes nobody before a day and slot are chosen', () => {
    expect(takenStylistIds(bookedNamesBySlot([at('Ravi')], OFFERED), staff, '2025-03-05', null).size).toBe(0);
  });
});

describe('selectionOf', () => {
  const catalogue = [
    { id: 'svc-1', name: 'Haircut', price: 500, offerPrice: null, durationMinutes: 30 },
    { id: 'svc-2', name: 'Hair Spa', price: 1200, offerPrice: 900, durationMinutes: 45 },
    { id: 'svc-3', name: 'Threading', price: 100, offerPrice: 0, durationMinutes: 10 },
  ];

  it('keeps catalogue order and charges the offer price when set', () => {
    expect(selectionOf(catalogue, new Set(['svc-2', 'svc-1']))).toEqual({
      services: [catalogue[0], catalogue[1]],
      total: 1400,
      durationMinutes: 75,
      text: 'Haircut, Hair Spa',
    });
  });

  it('an offer price of 0 charges the regular price, which its card shows', () => {
    expect(selectionOf(catalogue, new Set(['svc-3'])).total).toBe(100);
  });

  it('forgets a chosen service that left the catalogue', () => {
    expect(selectionOf(catalogue, new Set(['svc-9']))).toMatchObject({ services: [], total: 0, text: '' });
  });
});

describe('canContinue', () => {
  const filled: BookingChoices = {
    customerName: 'Asha',
    phone: '98765 43210',
    village: 'Anand',
    serviceIds: new Set(['svc-1']),
    day: '2025-03-05',
    slot: '10:00 AM',
    stylistId: 'st-1',
    paymentMethod: 'cash',
    paymentStatus: 'pending',
  };

  it.each<[string, number, Partial<BookingChoices>, number, boolean]>([
    ['step 1 filled', 0, {}, 1, true],
    ['step 1 name of blanks', 0, { customerName: '   ' }, 1, false],
    ['step 1 no phone', 0, { phone: '' }, 1, false],
    ['step 1 no village', 0, { village: ' ' }, 1, false],
    ['step 1 no service', 0, {}, 0, false],
    ['step 2 day and slot', 1, {}, 1, true],
    ['step 2 no slot', 1, { slot: null }, 1, false],
    ['step 2 no day', 1, { day: null }, 1, false],
    ['step 3 stylist', 2, {}, 1, true],
    ['step 3 none', 2, { stylistId: null }, 1, false],
    ['step 4 cash pending', 3, {}, 1, true],
    ['step 4 online unpaid', 3, { paymentMethod: 'online' }, 1, false],
    ['step 4 online paid', 3, { paymentMethod: 'online', paymentStatus: 'paid' }, 1, true],
  ])('%s', (_, step, change, count, ok) => {
    expect(canContinue(step, { ...filled, ...change }, count)).toBe(ok);
  });

  it('stores the trimmed fields as a confirmed booking', () => {
    const choices = { ...filled, customerName: ' Asha ', phone: ' 98765 43210 ', village: ' Anand ', day: '2025-03-05', slot: '10:00 AM' };
    const selection = { services: [], total: 1400, durationMinutes: 75, text: 'Haircut, Hair Spa' };
    expect(bookedAppointment(choices, selection, staff[0]!)).toStrictEqual({
      clientName: 'Asha',
      mobile: '98765 43210',
      village: 'Anand',
      service: 'Haircut, Hair Spa',
      stylist: 'Meera',
      date: '2025-03-05',
      time: '10:00 AM',
      durationMinutes: 75,
      price: 1400,
      status: 'confirmed',
      paymentMethod: 'cash',
      paymentStatus: 'pending',
    });
  });
});

describe.each(['Asia/Kolkata', 'America/New_York'])('dates in %s', (zone) => {
  const original = process.env.TZ;
  beforeEach(() => {
    process.env.TZ = zone;
  });
  afterEach(() => {
    process.env.TZ = original;
  });

  it.each([
    // late in the evening, just before midnight, across a month and a year end
    [[2025, 2, 5, 23, 59], '2025-03-05', '2025-03-18'],
    [[2025, 11, 25, 0, 0], '2025-12-25', '2026-01-07'],
    // New York's clocks go forward on 9 March 2025: days, not 24-hour steps
    [[2025, 2, 1, 23, 30], '2025-03-01', '2025-03-14'],
    [[2025, 10, 1, 0, 30], '2025-11-01', '2025-11-14'],
  ] as const)('fourteen calendar days from the local time %j', ([y, m, d, h, min], first, last) => {
    // Built here, once the zone is set.
    const days = offeredDays(new Date(y, m, d, h, min));
    expect(days).toHaveLength(14);
    expect([days[0], days[13]]).toEqual([first, last]);
    expect(new Set(days).size).toBe(14);
  });

  it('shows a date key as its own day', () => {
    expect([monthYear('2025-03-05'), shortWeekday('2025-03-05'), dayOfMonth('2025-03-05')]).toEqual(['March 2025', 'Wed', 5]);
    expect([weekdayDayMonth('2025-03-05'), dayShortMonth('2025-03-05'), dayLongMonth('2025-03-05')]).toEqual([
      'Wednesday, 5 March',
      '5 Mar',
      '5 March',
    ]);
    expect(dayLongMonth('2026-01-01')).toBe('1 January');
  });

  it('dates the confirmation message with day and month only', () => {
    expect(confirmationMessage(' Asha ', 'Glow Studio', '2025-03-05', '01:30 PM', 'Meera')).toBe(
      'Hi Asha, your appointment at Glow Studio is confirmed for 5 March at 01:30 PM with Meera.',
    );
  });
});
