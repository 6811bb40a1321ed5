import { normaliseMobile, sendWhatsAppDocument, sendWhatsAppMessage } from './whatsapp';

describe('normaliseMobile', () => {
  it.each([
    ['98765 43210', '919876543210'],
    ['+91 98765-43210', '919876543210'],
    ['098765 43210', '09876543210'],
    ['1-800-555', '1800555'],
    ['none', ''],
  ])('turns %j into %j', (typed, number) => {
    expect(normaliseMobile(typed)).toBe(number);
  });
});

describe('sendWhatsAppMessage', () => {
  it('asks for a number first when the text has no digits', async () => {
    const open = vi.spyOn(window, 'open');
    await expect(sendWhatsAppMessage('-', 'Hi')).resolves.toEqual({ ok: false, message: 'Enter a valid mobile number first.' });
    expect(open).not.toHaveBeenCalled();
  });

  it('opens the chat with the text as its query on the desktop', async () => {
    const invoke = vi.fn(() => Promise.resolve(null));
    window.__VELMORA_HOST__ = { invoke, channel: vi.fn() };
    await expect(sendWhatsAppMessage('98765 43210', 'Bill ₹500 & thanks\n\ud800')).resolves.toEqual({
      ok: true,
      message: 'Opened WhatsApp with the message ready — tap Send in the chat.',
    });
    await vi.waitFor(() =>
      expect(invoke).toHaveBeenCalledWith(
        'plugin:opener|open_url',
        { url: 'https://wa.me/919876543210?text=Bill%20%E2%82%B9500%20%26%20thanks%0A%EF%BF%BD' },
        undefined,
      ),
    );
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
    ['a chosen path', '98765 43210', '/home/s/bill.pdf', { ok: true, message: 'Choose WhatsApp and the customer to send the bill PDF.' }, 2],
    ['a cancelled dialog', '98765 43210', null, { ok: false, message: 'Sharing is not available here.', notConfigured: true }, 1],
    ['a number without digits', 'none', '/home/s/bill.pdf', { ok: false, message: 'Enter a valid mobile number first.' }, 0],
  ])('answers for %s', async (_, mobile, chosen, expected, commands) => {
    const invoke = vi.fn((command: string) => Promise.resolve(command === 'plugin:dialog|save' ? chosen : null));
    window.__VELMORA_HOST__ = { invoke, channel: vi.fn() };
    await expect(sendWhatsAppDocument(mobile, 'bill.pdf', 'Your bill', 'aGk=')).resolves.toStrictEqual(expected);
    expect(invoke).toHaveBeenCalledTimes(commands);
    if (commands > 0) expect(invoke.mock.calls[0]).toEqual(['plugin:dialog|save', { options: { defaultPath: 'bill.pdf' } }, undefined]);
  });
});
