import {
  CANCELLED_MESSAGE,
  CHECKOUT_SCRIPT_URL,
  NOT_CONFIGURED_MESSAGE,
  NOT_VERIFIED_MESSAGE,
  PAID_MESSAGE,
  SCRIPT_FAILED_MESSAGE,
  STAFF_ONLY_MESSAGE,
  UNREACHABLE_MESSAGE,
  resetCheckoutScriptForTests,
  startOnlinePayment,
} from './onlinePayment';

const request = { amount: 1179, receipt: 'bill-1', customerName: 'Asha', customerContact: '98765 43210' };
const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
const order = () => json(200, { key: 'key_1', amount: 117900, orderId: 'order_1' });

type Outcome = 'pay' | 'dismiss';
function installCheckout(outcome: Outcome) {
  const opened: unknown[] = [];
  class Checkout {
    constructor(private readonly options: { handler: (p: object) => void; modal: { ondismiss: () => void } }) {
      opened.push(options);
    }
    open() {
      if (outcome === 'pay') this.options.handler({ razorpay_order_id: 'order_1', razorpay_payment_id: 'pay_1', razorpay_signature: 'sig' });
      else this.options.modal.ondismiss();
    }
  }
  window.Razorpay = Checkout as unknown as typeof window.Razorpay;
  return opened;
}

afterEach(() => {
  delete window.Razorpay;
  resetCheckoutScriptForTests();
  document.body.innerHTML = '';
});

describe('startOnlinePayment', () => {
  it.each([
    ['401 even with an error', json(401, { error: 'Not logged in.' }), STAFF_ONLY_MESSAGE],
    ['403', json(403, {}), STAFF_ONLY_MESSAGE],
    ['a failure with its own sentence', json(502, { error: 'Gateway down.' }), 'Gateway down.'],
    ['a failure without one', json(500, {}), NOT_CONFIGURED_MESSAGE],
    ['the start page in place of an order', new Response('<!doctype html><html></html>', { status: 200 }), NOT_CONFIGURED_MESSAGE],
  ])('answers the order request %s', async (_, answer, message) => {
    vi.stubGlobal('fetch', vi.fn(async () => answer));
    expect(await startOnlinePayment(request)).toEqual({ ok: false, message });
    expect(document.querySelector('script')).toBeNull();
  });

  it('posts amount and receipt without the local API marker', async () => {
    const fetchMock = vi.fn<(path: string, init?: RequestInit) => Promise<Response>>(async () => json(500, {}));
    vi.stubGlobal('fetch', fetchMock);
    await startOnlinePayment(request);
    const [path, init] = fetchMock.mock.calls[0] ?? [];
    expect(path).toBe('/api/payments/create-order');
    expect(JSON.parse(String(init?.body))).toEqual({ amount: 1179, receipt: 'bill-1' });
    expect(init?.headers).not.toHaveProperty('X-Velmora-Api');
  });

  it('answers unreachable when the request cannot go out', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))));
    expect(await startOnlinePayment(request)).toEqual({ ok: false, message: UNREACHABLE_MESSAGE });
  });

  it('tries the checkout script once per page load', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => order()));
    const first = startOnlinePayment(request);
    await vi.waitFor(() => expect(document.querySelector('script')).not.toBeNull());
    const script = document.querySelector('script');
    expect(script?.src).toBe(CHECKOUT_SCRIPT_URL);
    script?.dispatchEvent(new Event('error'));
    expect(await first).toEqual({ ok: false, message: SCRIPT_FAILED_MESSAGE });
    expect(await startOnlinePayment(request)).toEqual({ ok: false, message: SCRIPT_FAILED_MESSAGE });
    expect(document.querySelectorAll('script')).toHaveLength(1);
  });

  it.each([
    ['a verified payment', 'pay', json(200, { verified: true }), { ok: true, message: PAID_MESSAGE }],
    ['a payment the backend does not confirm', 'pay', json(200, { verified: false }), { ok: false, message: NOT_VERIFIED_MESSAGE }],
    ['a verify answer without verified', 'pay', json(200, {}), { ok: false, message: NOT_VERIFIED_MESSAGE }],
    ['a verify answer that is no JSON', 'pay', new Response('<html>', { status: 200 }), { ok: false, message: NOT_VERIFIED_MESSAGE }],
    ['a closed checkout', 'dismiss', json(200, {}), { ok: false, message: CANCELLED_MESSAGE }],
  ] as const)('answers %s', async (_, outcome, verifyAnswer, result) => {
    const opened = installCheckout(outcome);
    const fetchMock = vi.fn<(path: string, init?: RequestInit) => Promise<Response>>(async (path) =>
      path.endsWith('verify') ? verifyAnswer.clone() : order(),
    );
    vi.stubGlobal('fetch', fetchMock);
    expect(await startOnlinePayment(request)).toEqual(result);
    expect(opened[0]).toMatchObject({ key: 'key_1', amount: 117900, order_id: 'order_1', prefill: { name: 'Asha', contact: '98765 43210' } });
    if (outcome === 'pay') {
      expect(JSON.parse(String(fetchMock.mock.calls[1]?.[1]?.body))).toEqual({ orderId: 'order_1', paymentId: 'pay_1', signature: 'sig' });
    }
  });
});
