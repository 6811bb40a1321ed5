// @vitest-environment node
import { logEntryFor, newLogId, whatsAppTypeLabel } from './log';

describe('newLogId', () => {
  it.each([
    ['a free millisecond', [], 'wa-5000'],
    ['the same millisecond again', ['wa-5000'], 'wa-5000-1'],
    ['a third in it', ['wa-5000', 'wa-5000-1'], 'wa-5000-2'],
    ['the next millisecond is no clash', ['wa-5001'], 'wa-5000'],
  ])('%s', (_, taken, id) => {
    expect(newLogId(5000, (candidate) => taken.includes(candidate))).toBe(id);
  });
});

describe('logEntryFor', () => {
  const outgoing = { to: ' 98765-43210 ', customerName: 'Asha', type: 'offer', message: 'Diwali 20% off' } as const;
  const now = new Date(Date.UTC(2026, 2, 5, 9, 0, 0, 7));

  it.each([
    [{ ok: true, message: 'Opened' }, 'sent'],
    [{ ok: false, message: 'Enter a valid mobile number first.' }, 'failed'],
  ] as const)('records %o as %s', (outcome, status) => {
    expect(logEntryFor(outgoing, outcome, now, () => false)).toStrictEqual({
      id: `wa-${now.getTime()}`,
      customerName: 'Asha',
      mobile: ' 98765-43210 ',
      type: 'offer',
      message: 'Diwali 20% off',
      date: '2026-03-05T09:00:00.007Z',
      status,
      statusDetail: outcome.message,
    });
  });

  it('keeps the text as the link carried it', () => {
    const entry = logEntryFor({ ...outgoing, message: 'Hi \uD83D' }, { ok: true, message: '' }, now, () => false);
    expect(entry.message).toBe('Hi \uFFFD');
  });
});

describe('whatsAppTypeLabel', () => {
  it.each([
    ['appointment-confirmation', 'Appointment Confirmation'],
    ['appointment-reminder', 'Reminder'],
    ['appointment-cancellation', 'Cancellation'],
    ['appointment-reschedule', 'Reschedule'],
    ['bill', 'Bill'],
    ['offer', 'Offer'],
    ['promotional', 'Promotional'],
    ['sms', ''],
    ['toString', ''],
    [undefined, ''],
  ])('%j reads %j', (type, label) => {
    expect(whatsAppTypeLabel(type)).toBe(label);
  });
});
