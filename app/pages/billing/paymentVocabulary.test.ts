// @vitest-environment node
import { PAYMENT_METHOD_LABELS, PAYMENT_METHODS, PAYMENT_STATUSES, PAYMENT_STATUS_STYLES, methodCode } from './paymentVocabulary';

describe('payment vocabulary', () => {
  it('lists the six methods in order with their choice and short labels', () => {
    expect(PAYMENT_METHODS.map((m) => [m.id, m.label, PAYMENT_METHOD_LABELS[m.id]])).toEqual([
      ['cash', 'Cash', 'Cash'],
      ['upi', 'UPI', 'UPI'],
      ['card', 'Card', 'Card'],
      ['online', 'Online Payment', 'Online'],
      ['bank-transfer', 'Bank Transfer', 'Bank transfer'],
      ['other', 'Other', 'Other'],
    ]);
  });

  it('orders statuses for a choice and labels each', () => {
    expect(PAYMENT_STATUSES.map((s) => PAYMENT_STATUS_STYLES[s].label)).toEqual([
      'Pending',
      'Paid',
      'Partially Paid',
      'Refunded',
    ]);
    // Partial and pending share colours and differ in icon.
    expect(PAYMENT_STATUS_STYLES.partial.bg).toBe(PAYMENT_STATUS_STYLES.pending.bg);
    expect(PAYMENT_STATUS_STYLES.partial.icon).not.toBe(PAYMENT_STATUS_STYLES.pending.icon);
  });

  it('writes a method as its id in capitals, hyphen kept', () => {
    expect(methodCode('bank-transfer')).toBe('BANK-TRANSFER');
  });
});
