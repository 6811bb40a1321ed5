// @vitest-environment node
import type { Service } from '../../data/rows';
import {
  categoryChips,
  chargedPrice,
  checkServiceForm,
  EMPTY_SERVICE_FORM,
  formFromService,
  serviceFromForm,
  servicesIn,
  showsOfferPrice,
  WHOLE_NUMBER_MESSAGE,
  type ServiceFormState,
} from './services';

const service = (id: string, category: string, extra: Partial<Service> = {}): Service => ({
  id,
  name: id,
  category,
  durationMinutes: 30,
  price: 500,
  offerPrice: null,
  ...extra,
});

describe('categories', () => {
  const list = [service('a', 'hair'), service('b', 'Nails', { enabled: false }), service('c', 'Hair'), service('d', 'hair')];

  it('groups exact texts, disabled services counted, sorted case aside', () => {
    expect(categoryChips(list)).toEqual([
      { category: 'Hair', count: 1 },
      { category: 'hair', count: 2 },
      { category: 'Nails', count: 1 },
    ]);
    expect(categoryChips([])).toEqual([]);
  });

  it('keeps that order where the engine collates by character codes (no LANG set)', async () => {
    // What an engine under the POSIX locale does: "Spa" before "hair".
    class CodePointCollator {
      compare(a: string, b: string) {
        return a < b ? -1 : a > b ? 1 : 0;
      }
    }
    vi.stubGlobal('Intl', { ...Intl, Collator: CodePointCollator });
    vi.resetModules();
    try {
      const { categoryChips: chipsUnderPosix } = await import('./services');
      const categories = chipsUnderPosix([...list, service('e', 'Spa'), service('f', 'grooming')]).map((chip) => chip.category);
      expect(categories).toEqual(['grooming', 'Hair', 'hair', 'Nails', 'Spa']);
    } finally {
      vi.unstubAllGlobals();
      vi.resetModules();
    }
  });

  it('filters by the exact text, and "All" shows everything', () => {
    expect(servicesIn(list, 'hair').map((s) => s.id)).toEqual(['a', 'd']);
    expect(servicesIn(list, null)).toHaveLength(4);
    expect(servicesIn(list, 'Skin')).toEqual([]);
  });
});

describe('the service form', () => {
  const filled: ServiceFormState = { ...EMPTY_SERVICE_FORM, name: 'Cut', category: 'Hair', durationMinutes: 45, price: 500 };

  it.each<[string, Partial<ServiceFormState>, boolean, string[]]>([
    ['filled', {}, true, []],
    ['a blank name', { name: '   ' }, false, []],
    ['a blank category', { category: ' ' }, false, []],
    ['no duration', { durationMinutes: null }, false, []],
    ['no price', { price: null }, false, []],
    ['a price that is no number', { price: NaN }, false, []],
    ['a fractional duration', { durationMinutes: 45.5 }, false, ['durationMinutes']],
    ['a fractional offer price', { offerPrice: 99.9 }, false, ['offerPrice']],
    ['0 minutes and a negative price', { durationMinutes: 0, price: -100 }, true, []],
    ['an offer price above the price', { offerPrice: 900 }, true, []],
  ])('with %s', (_, change, canSubmit, notWhole) => {
    const check = checkServiceForm({ ...filled, ...change });
    expect(check.canSubmit).toBe(canSubmit);
    expect(Object.keys(check.notWhole)).toEqual(notWhole);
    for (const field of notWhole) expect(check.notWhole[field as 'price']).toBe(WHOLE_NUMBER_MESSAGE);
  });

  it('composes the row: trimmed texts, null offer price, an empty description given to be removed', () => {
    const fields = serviceFromForm({ ...filled, name: '  Cut ', description: '   ' }, false);
    expect(fields).toEqual({
      name: 'Cut',
      category: 'Hair',
      description: undefined,
      durationMinutes: 45,
      price: 500,
      offerPrice: null,
      enabled: false,
    });
    expect(Object.keys(fields)).toContain('description');
    expect(serviceFromForm({ ...filled, offerPrice: 0, description: 'Wash' }, true)).toMatchObject({ offerPrice: 0, description: 'Wash' });
  });

  it('loads an offer price of 0 as empty, so a save stores null', () => {
    const form = formFromService(service('x', 'Hair', { offerPrice: 0 }));
    expect(form.offerPrice).toBeNull();
    expect(serviceFromForm(form, true).offerPrice).toBeNull();
    expect(formFromService(service('y', 'Hair', { offerPrice: 350, description: 'Wash' }))).toMatchObject({ offerPrice: 350, description: 'Wash' });
  });

  // One rule: what the card shows as the price to pay is what is charged; 0 means no offer.
  it.each([
    [null, 500, false],
    [0, 500, false],
    [400, 400, true],
    [600, 600, true],
  ])('with an offer price of %s charges %s', (offerPrice, charged, shown) => {
    expect(chargedPrice({ price: 500, offerPrice })).toBe(charged);
    expect(showsOfferPrice({ offerPrice })).toBe(shown);
  });
});
