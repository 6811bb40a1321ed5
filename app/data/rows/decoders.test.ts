// @vitest-environment node
import { decodeAccount } from './accounts';
import { decodeBill } from './bills';
import { decodeCustomer } from './customers';
import { decodeExpense } from './expenses';
import { decodeInventoryItem } from './inventoryItems';
import { count, flag, list, numberOrNull, oneOf, oneOfOr, optionalFlag, optionalList, optionalNumber, optionalText, part, rowDecoder, text, textList } from './fields';
import { decodeSettings } from './settings';
import { z } from './zod';

describe('row decoders', () => {
  it.each<[string, (row: unknown) => object | null, unknown, object]>([
    ['a bill without a number', decodeBill, { id: 'b1', totalAmount: 500 }, { id: 'b1', billNumber: '', totalAmount: 500, amountPaid: 0, paymentStatus: 'pending', whatsappSent: false }],
    ['a bill with amounts as text', decodeBill, { id: 'b1', totalAmount: '1500.5', amountPaid: 'lots' }, { totalAmount: 1500.5, amountPaid: 0 }],
    ['a bill with an unknown payment status', decodeBill, { id: 'b1', paymentStatus: 'maybe' }, { paymentStatus: 'pending' }],
    ['a customer whose name is a number', decodeCustomer, { id: 'c1', name: 42, mobile: null }, { name: '', mobile: '' }],
    ['an expense with an object as its amount', decodeExpense, { id: 'e1', amount: { value: 5 }, details: 'Dye' }, { id: 'e1', details: 'Dye', amount: undefined }],
    ['an item with counts as text', decodeInventoryItem, { id: 'i1', inStock: ' 5 ', minStock: '' }, { inStock: 5, minStock: 0 }],
  ])('reads %s as empty or default fields', (_, decode, row, shown) => {
    expect(decode(row)).toMatchObject(shown);
  });

  it('keeps the fields it does not know, so a row written back loses nothing', () => {
    expect(decodeCustomer({ id: 'c1', name: 'Meera', birthday: '03-05', visits: [1, 2] })).toEqual({
      id: 'c1',
      name: 'Meera',
      mobile: '',
      createdAt: '',
      birthday: '03-05',
      visits: [1, 2],
    });
  });

  it.each([null, 'bill', 7, [], {}, { id: 5 }, { id: null, billNumber: 'VL-1' }])('leaves out %j, which has no text id', (row) => {
    expect(decodeBill(row)).toBeNull();
  });

  it('reads an account without a name or flag as empty and active, and never keeps a hash', () => {
    expect(decodeAccount({ id: 'u1', userId: 'asha', role: 'owner', passwordHash: '$2b$' })).toEqual({
      id: 'u1',
      userId: 'asha',
      name: '',
      role: 'owner',
      active: true,
      createdAt: '',
      passwordHash: '',
    });
  });

  it('drops settings fields of the wrong type so that their defaults show', () => {
    expect(
      decodeSettings({ salonName: 12, taxPercent: '5', workingDays: ['Mon', 'Funday', 3], logoUrl: null, phone: '044' }),
    ).toEqual({ taxPercent: 5, workingDays: ['Mon'], logoUrl: null, phone: '044' });
    expect(decodeSettings('nonsense')).toEqual({});
  });

  describe('a row stored as it decodes', () => {
    const item = part({ name: text, price: count }, { name: '', price: 0 });
    const shape = {
      name: text,
      note: optionalText,
      amount: count,
      tip: optionalNumber,
      offer: numberOrNull,
      sent: flag,
      enabled: optionalFlag,
      tags: textList,
      kind: oneOf(['a', 'b']),
      status: oneOfOr(['paid', 'pending'], 'pending'),
      items: list(item),
      splits: optionalList(item),
    };
    const decode = rowDecoder(shape);
    const bySchema = z.looseObject({ id: z.string(), ...shape });
    const wellFormed = {
      id: 'r1',
      name: 'Asha',
      amount: 5,
      offer: null,
      sent: true,
      tags: ['x'],
      status: 'paid',
      items: [{ name: 'Cut', price: 300, extra: 1 }],
      splits: [{ name: 'cash', price: 300 }],
      unknown: { kept: true },
    };

    it('is handed on as it came, with nothing copied', () => {
      expect(decode(wellFormed)).toBe(wellFormed);
      expect(decode({ ...wellFormed, note: 'n', tip: 2, offer: 250, enabled: false, kind: 'b', splits: undefined })).toEqual(
        bySchema.parse({ ...wellFormed, note: 'n', tip: 2, offer: 250, enabled: false, kind: 'b', splits: undefined }),
      );
    });

    // Each row has one field that needs its fallback; the decoder must answer what the schema does.
    it.each<[string, object]>([
      ['a missing text', { name: undefined }],
      ['an amount as text', { amount: '12.5' }],
      ['an amount that is not finite', { amount: Number.POSITIVE_INFINITY }],
      ['a tip as text', { tip: '3' }],
      ['an offer as text', { offer: '250' }],
      ['a flag as a number', { sent: 1 }],
      ['an optional flag as text', { enabled: 'yes' }],
      ['a list with a number among the texts', { tags: ['x', 3] }],
      ['an unknown kind', { kind: 'c' }],
      ['an unknown status', { status: 'maybe' }],
      ['an item with its price as text', { items: [{ name: 'Cut', price: '300' }] }],
      ['an item that is not an object', { items: ['Cut'] }],
      ['items that are not a list', { items: 'Cut' }],
      ['a split that is an array', { splits: [[1]] }],
      ['a note that is a number', { note: 7 }],
    ])('reads %s as the schema does', (_, change) => {
      const row = { ...wellFormed, ...change };
      expect(decode(row)).toEqual(bySchema.parse(row));
    });
  });
});

