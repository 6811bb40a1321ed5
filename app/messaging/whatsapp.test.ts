import { sendWhatsAppDocument, sendWhatsAppMessage, toWhatsAppNumber, whatsAppLink } from './whatsapp';

const onDesktop = (answer: (command: string) => unknown = () => null) => {
  const invoke = vi.fn((command: string) => Promise.resolve(answer(command)));
  window.__VELMORA_HOST__ = { invoke, channel: vi.fn() };
  return invoke;
};

describe('toWhatsAppNumber', () => {
  it.each([
    ['ten digits', '9876543210', '919876543210'],
    ['spaces', '98765 43210', '919876543210'],
    ['dashes and brackets', '(98765)-432-10', '919876543210'],
    ['+91 in front', '+91 98765 43210', '919876543210'],
    ['91 in front, no plus', '919876543210', '919876543210'],
    ['a leading zero keeps it, no country code', '098765 43210', '09876543210'],
    ['too short stays as it is', '12345', '12345'],
    ['letters only', 'call me', ''],
    ['empty', '', ''],
    ['missing', undefined, ''],
    ['digits of another script', '९८७६५४३२१०', ''],
  ])('%s: %j gives %j', (_, typed, number) => {
    expect(toWhatsAppNumber(typed)).toBe(number);
  });
});

describe('whatsAppLink', () => {
  it.each([
    ['plain marks stay', "a-b_c.d!e~f*g'h(i)j", "a-b_c.d!e~f*g'h(i)j"],
    ['space, line break and rupee', 'Bill ₹1,200\nThanks', 'Bill%20%E2%82%B91%2C200%0AThanks'],
    ['query marks cannot end the text', 'A & B #1? =2', 'A%20%26%20B%20%231%3F%20%3D2'],
    ['an emoji whole', 'Hi 💇', 'Hi%20%F0%9F%92%87'],
    ['an emoji cut in half', 'Hi \uD83D', 'Hi%20%EF%BF%BD'],
    ['a lone low half', '\uDC87!', '%EF%BF%BD!'],
  ])('%s', (_, text, encoded) => {
    const link = whatsAppLink('919876543210', text);
    expect(link).toBe(`https://wa.me/919876543210?text=${encoded}`);
    if (!text.includes('\uD83D') && !text.includes('\uDC87')) expect(new URL(link).searchParams.get('text')).toBe(text);
  });

  it('without a number leaves the chat to the user', () => {
    expect(whatsAppLink('', 'Book')).toBe('https://wa.me/?text=Book');
  });
});

describe('sendWhatsAppMessage', () => {
  it.each(['', '-', 'none'])('asks for a number first for %j and opens nothing', async (mobile) => {
    const open = vi.spyOn(window, 'open');
    const invoke = onDesktop();
    await expect(sendWhatsAppMessage(mobile, 'Hi')).resolves.toEqual({ ok: false, message: 'Enter a valid mobile number first.' });
    expect(open).not.toHaveBeenCalled();
    expect(invoke).not.toHaveBeenCalled();
  });

  it('opens the chat through the host on the desktop', async () => {
    const invoke = onDesktop();
    await expect(sendWhatsAppMessage('12345', 'Bill ₹500 & thanks\n\uD800')).resolves.toEqual({
      ok: true,
      message: 'Opened WhatsApp with the message ready — tap Send in the chat.',
    });
    await vi.waitFor(() =>
      expect(invoke).toHaveBeenCalledWith(
        'plugin:opener|open_url',
        { url: 'https://wa.me/12345?text=Bill%20%E2%82%B9500%20%26%20thanks%0A%EF%BF%BD' },
        undefined,
      ),
    );
  });

  it('is not sent when no program on the computer took the link', async () => {
    onDesktop((command) => {
      if (command === 'plugin:opener|open_url') throw new Error('No program on this computer could open the link.');
      return null;
    });
    await expect(sendWhatsAppMessage('9876543210', 'Hi')).resolves.toEqual({
      ok: false,
      message: 'WhatsApp could not be opened: no program on this computer opens its links.',
    });
  });

  it('says so when the browser blocked the new window', async () => {
    vi.spyOn(window, 'open').mockReturnValue(null);
    await expect(sendWhatsAppMessage('9876543210', 'Hi')).resolves.toEqual({
      ok: false,
      message: 'Pop-up blocked — allow pop-ups for this site, then try again.',
    });
  });
});

describe('sendWhatsAppDocument on the desktop', () => {
  it.each([
    [
      'a chosen path',
      '98765 43210',
      '/home/s/bill.pdf',
      { ok: true, message: 'Choose WhatsApp and the customer to send the bill PDF.', savedAt: '/home/s/bill.pdf' },
      2,
    ],
    ['a cancelled dialog', '98765 43210', null, { ok: false, message: 'Sharing is not available here.', notConfigured: true, cancelled: true }, 1],
    ['a number without digits', 'none', '/home/s/bill.pdf', { ok: false, message: 'Enter a valid mobile number first.' }, 0],
  ])('answers for %s', async (_, mobile, chosen, expected, commands) => {
    const invoke = onDesktop((command) => (command === 'plugin:dialog|save' ? chosen : null));
    await expect(sendWhatsAppDocument(mobile, 'bill.pdf', 'Your bill', 'aGk=')).resolves.toStrictEqual(expected);
    expect(invoke).toHaveBeenCalledTimes(commands);
    if (commands > 0) {
      expect(invoke.mock.calls[0]).toEqual(['plugin:dialog|save', { options: { defaultPath: 'bill.pdf', title: 'Save bill PDF' } }, undefined]);
    }
  });

  it('says the PDF was not saved when the file write fails, and offers no other hand-over', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    onDesktop((command) => {
      if (command === 'plugin:dialog|save') return '/home/s/bill.pdf';
      throw new Error('disk full');
    });
    await expect(sendWhatsAppDocument('98765 43210', 'bill.pdf', 'Your bill', 'aGk=')).resolves.toStrictEqual({
      ok: false,
      message: 'Could not save the bill PDF on this device.',
    });
  });
});
