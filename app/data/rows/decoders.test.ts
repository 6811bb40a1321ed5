import { decodeAccount } from './accounts';
import { decodeBill } from './bills';
import { decodeCustomer } from './customers';
import { decodeExpense } from './expenses';
import { decodeInventoryItem } from './inventoryItems';
import { decodeSettings } from './settings';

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
});
