// @vitest-environment node
import type { Offer } from '../../data/rows';
import {
  audienceNumbers,
  broadcastQuestion,
  broadcastResult,
  discountText,
  EMPTY_OFFER_FORM,
  formFromOffer,
  isOfferOpenToCustomers,
  isOfferFormValid,
  lastVisitByMobile,
  offerFromForm,
  offerMessage,
  offerStatus,
  usageText,
  type VisitAppointment,
} from './offers';

const today = '2026-03-05';
const offer = (extra: Partial<Offer> = {}): Offer => ({
  id: 'off-1',
  title: 'Weekend Special',
  description: 'Haircut + Beard Combo',
  discount: '20% off',
  discountType: 'percent',
  discountValue: 20,
  timesUsed: 0,
  ...extra,
});

describe('offerStatus', () => {
  it.each<[string, Partial<Offer>, string]>([
    ['no dates', {}, 'live'],
    ['starting today', { startDate: today }, 'live'],
    ['ending today', { endDate: today }, 'live'],
    ['ended yesterday', { endDate: '2026-03-04' }, 'expired'],
    ['starting tomorrow', { startDate: '2026-03-06' }, 'scheduled'],
    ['ended, though its start lies ahead', { startDate: '2026-03-10', endDate: '2026-03-01' }, 'expired'],
    ['switched off, dates aside', { active: false, endDate: '2026-03-01' }, 'inactive'],
    ['without the flag', { active: undefined }, 'live'],
  ])('%s is %s', (_, extra, status) => {
    expect(offerStatus(offer(extra), today)).toBe(status);
  });

  it.each<[string, Partial<Offer>, boolean]>([
    ['live without a limit', {}, true],
    ['live with a limit of 0', { usageLimit: 0, timesUsed: 9 }, true],
    ['live and under its limit', { usageLimit: 5, timesUsed: 4 }, true],
    ['live at its limit', { usageLimit: 5, timesUsed: 5 }, false],
    ['scheduled', { startDate: '2026-03-06' }, false],
    ['inactive', { active: false }, false],
  ])('customers see an offer %s: %s', (_, extra, shown) => {
    expect(isOfferOpenToCustomers(offer(extra), today)).toBe(shown);
  });

  it('follows the local day it is given: an offer ending today expires after midnight', () => {
    const ending = offer({ endDate: today });
    expect(offerStatus(ending, today)).toBe('live');
    expect(offerStatus(ending, '2026-03-06')).toBe('expired');
  });
});

describe('discount texts', () => {
  it.each<[Offer['discountType'], number, string]>([
    ['percent', 20, '20% off'],
    ['percent', 12.5, '12.5% off'],
    ['percent', 0, '0% off'],
    ['flat', 1500, 'Flat ₹1,500 off'],
    ['flat', 99.5, 'Flat ₹99.5 off'],
    ['flat', 1234.5678, 'Flat ₹1,234.568 off'],
    ['flat', 150000, 'Flat ₹1,50,000 off'],
  ])('%s %s reads %s', (type, value, text) => {
    expect(discountText(type, value)).toBe(text);
  });
});

describe('the offer form', () => {
  const filled = { ...EMPTY_OFFER_FORM, title: 'Weekend', description: 'Combo', discount: 20 };

  it.each([
    ['filled', {}, true],
    ['a discount of 0', { discount: 0 }, true],
    ['a negative discount', { discount: -5 }, true],
    ['an empty discount', { discount: null }, false],
    ['a discount that is no number', { discount: NaN }, false],
    ['a usage limit that is no number', { usageLimit: NaN }, false],
    ['a blank title', { title: ' ' }, false],
    ['a blank description', { description: '' }, false],
  ])('with %s is valid: %s', (_, change, valid) => {
    expect(isOfferFormValid({ ...filled, ...change })).toBe(valid);
  });

  it('leaves out an empty coupon, dates and limit, given so that an edit removes them', () => {
    const fields = offerFromForm({ ...filled, discountType: 'flat' as const, discount: 1500, couponCode: '  ' }, true);
    expect(JSON.parse(JSON.stringify(fields))).toEqual({
      title: 'Weekend',
      description: 'Combo',
      discount: 'Flat ₹1,500 off',
      discountType: 'flat',
      discountValue: 1500,
      active: true,
    });
    expect(Object.keys(fields)).toEqual(expect.arrayContaining(['couponCode', 'startDate', 'endDate', 'usageLimit']));
  });

  it('stores a usage limit of 0 as 0, shows the count alone and edits it as empty', () => {
    const zero = offer({ ...offerFromForm({ ...filled, usageLimit: 0, couponCode: ' wk399 ' }, false) });
    expect(zero).toMatchObject({ usageLimit: 0, couponCode: 'wk399', active: false });
    expect(usageText({ ...zero, timesUsed: 3 })).toBe('Used 3 times');
    expect(usageText({ ...zero, usageLimit: 10, timesUsed: 3 })).toBe('Used 3 / 10 times');
    expect(formFromOffer(zero)).toMatchObject({ usageLimit: null, couponCode: 'wk399', discount: 20 });
  });

  it('writes two lines without a coupon and three with one', () => {
    expect(offerMessage(offer())).toBe('Weekend Special — 20% off\nHaircut + Beard Combo');
    expect(offerMessage(offer({ couponCode: 'WEEKEND399' }))).toBe('Weekend Special — 20% off\nHaircut + Beard Combo\nCoupon: WEEKEND399');
  });
});

describe('audiences', () => {
  const now = Date.parse('2026-03-31T12:00:00Z');
  const appointments: VisitAppointment[] = [
    { id: 'ap-1', mobile: '98765 43210', clientName: 'Asha', date: '2026-03-20' },
    { id: 'ap-2', mobile: '9876543210', clientName: 'Asha R', date: '2025-12-01' },
    { id: 'ap-3', mobile: '90000 00001', clientName: 'Undated' },
    { id: 'ap-4', mobile: '98765 43210', clientName: 'Asha again', date: '2026-03-20' },
    { id: 'ap-5', mobile: '', clientName: 'No number', date: '2026-03-20' },
    { id: 'ap-6', mobile: '90000 00002', clientName: 'Future', date: '2026-04-10', status: 'cancelled' } as VisitAppointment,
    { id: 'ap-7', clientName: 'Missing' },
    { id: 'ap-8', mobile: '9876543210', clientName: 'Asha R', date: '2025-11-01' },
    // Exactly 30 days before now, read as midnight UTC, and one millisecond more.
    { id: 'ap-9', mobile: '90000 00003', clientName: 'Edge', date: '2026-03-01' },
  ];
  const table = lastVisitByMobile(appointments);

  it('keys numbers exactly as stored, in first-seen order, keeping the first name on an equal date', () => {
    expect([...table.keys()]).toEqual(['98765 43210', '9876543210', '90000 00001', '90000 00002', '90000 00003']);
    expect(table.get('98765 43210')).toEqual({ last: '2026-03-20', name: 'Asha' });
    expect(table.get('9876543210')).toEqual({ last: '2025-12-01', name: 'Asha R' });
    expect(table.get('90000 00001')).toEqual({ last: '', name: 'Undated' });
  });

  it.each([
    ['all', ['98765 43210', '9876543210', '90000 00001', '90000 00002', '90000 00003']],
    ['recent30', ['98765 43210', '90000 00002']],
    ['inactive60', ['9876543210', '90000 00001']],
  ] as const)('%s takes %j', (audience, numbers) => {
    expect(audienceNumbers(table, audience, now)).toEqual(numbers);
  });

  it('holds the 30-day edge to the millisecond', () => {
    const edge = Date.parse('2026-03-01T00:00:00Z') + 30 * 86_400_000;
    expect(audienceNumbers(table, 'recent30', edge)).toContain('90000 00003');
    expect(audienceNumbers(table, 'recent30', edge + 1)).not.toContain('90000 00003');
  });
});

describe('broadcast texts', () => {
  it.each([
    [3, 3, false, false, 'Sent to 3 of 3 customers.'],
    [2, 3, true, false, 'Sent to 2 of 3. Check WhatsApp settings — sending is not configured.'],
    [12, 175, false, true, 'Stopped: sent to 12 of 175 customers.'],
    [11, 175, true, true, 'Stopped: sent to 11 of 175. Check WhatsApp settings — sending is not configured.'],
  ])('%i sent of %i (failure %s, stopped %s) reads %s', (sent, total, failed, stopped, text) => {
    expect(broadcastResult(sent, total, failed, stopped)).toBe(text);
  });

  it('asks with the count of the audience', () => {
    expect(broadcastQuestion('Weekend', 175)).toBe('Send “Weekend” on WhatsApp to 175 customers? One chat opens at a time; press Next for each following one.');
    expect(broadcastQuestion('Weekend', 1)).toContain('to 1 customer?');
  });
});
