// The online checkout through the payment gateway's hosted checkout. It needs a
// payment backend on the page's own origin; the desktop host and the loopback
// server answer those paths with the start page, so there it ends with the
// not-configured sentence before any gateway script is loaded.

export interface OnlinePaymentRequest {
  amount: number;
  receipt: string;
  customerName: string;
  customerContact: string;
}

export interface OnlinePaymentResult {
  ok: boolean;
  message: string;
}

export const STAFF_ONLY_MESSAGE = 'Online payment is available to signed-in staff only. Please pay at the counter.';
export const NOT_CONFIGURED_MESSAGE =
  'Online payments are not configured yet. Add gateway API keys on the server to enable this.';
export const SCRIPT_FAILED_MESSAGE = 'Could not load the payment checkout. Check your connection and try again.';
export const NOT_VERIFIED_MESSAGE = 'Payment could not be verified.';
export const CANCELLED_MESSAGE = 'Payment was cancelled.';
export const UNREACHABLE_MESSAGE = 'Could not reach the backend. Is the server running?';
export const PAID_MESSAGE = 'Payment successful.';

export const CREATE_ORDER_PATH = '/api/payments/create-order';
export const VERIFY_PATH = '/api/payments/verify';
/** The gateway's standard checkout script. */
export const CHECKOUT_SCRIPT_URL = 'https://checkout.razorpay.com/v1/checkout.js';

interface GatewayPayment {
  razorpay_order_id: string;
  razorpay_payment_id: string;
  razorpay_signature: string;
}

interface CheckoutOptions {
  key: unknown;
  amount: unknown;
  order_id: unknown;
  name: string;
  prefill: { name: string; contact: string };
  handler: (payment: GatewayPayment) => void;
  modal: { ondismiss: () => void };
}

type CheckoutConstructor = new (options: CheckoutOptions) => { open: () => void };

declare global {
  interface Window {
    Razorpay?: CheckoutConstructor;
  }
}

type Json = Record<string, unknown>;

async function postJson(path: string, body: Json): Promise<{ status: number; ok: boolean; json: Json | undefined }> {
  // A plain request, without the local API's marker: these paths belong to a payment backend.
  const response = await fetch(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  let json: Json | undefined;
  try {
    const value: unknown = await response.json();
    if (typeof value === 'object' && value !== null && !Array.isArray(value)) json = value as Json;
  } catch {
    json = undefined;
  }
  return { status: response.status, ok: response.ok, json };
}

let scriptLoad: Promise<boolean> | undefined;

/** Makes the gateway's checkout available; one attempt per page load. */
export function loadCheckoutScript(): Promise<boolean> {
  if (window.Razorpay) return Promise.resolve(true);
  scriptLoad ??= new Promise<boolean>((resolve) => {
    const script = document.createElement('script');
    script.src = CHECKOUT_SCRIPT_URL;
    script.async = true;
    script.onload = () => resolve(true);
    script.onerror = () => resolve(false);
    document.body.appendChild(script);
  });
  return scriptLoad;
}

/** Only for tests: forget the outcome of the script load. */
export function resetCheckoutScriptForTests(): void {
  scriptLoad = undefined;
}

async function verify(payment: GatewayPayment): Promise<OnlinePaymentResult> {
  try {
    const { json } = await postJson(VERIFY_PATH, {
      orderId: payment.razorpay_order_id,
      paymentId: payment.razorpay_payment_id,
      signature: payment.razorpay_signature,
    });
    return json?.verified === true ? { ok: true, message: PAID_MESSAGE } : { ok: false, message: NOT_VERIFIED_MESSAGE };
  } catch {
    return { ok: false, message: NOT_VERIFIED_MESSAGE };
  }
}

/** Collects a payment online; answers whether it was verified, never raises. */
export async function startOnlinePayment(request: OnlinePaymentRequest): Promise<OnlinePaymentResult> {
  try {
    const order = await postJson(CREATE_ORDER_PATH, { amount: request.amount, receipt: request.receipt });
    if (order.status === 401 || order.status === 403) return { ok: false, message: STAFF_ONLY_MESSAGE };
    if (!order.ok || order.json === undefined) {
      const error = order.json?.error;
      return { ok: false, message: typeof error === 'string' ? error : NOT_CONFIGURED_MESSAGE };
    }
    const { key, amount, orderId } = order.json;
    const loaded = await loadCheckoutScript();
    const Checkout = window.Razorpay;
    if (!loaded || !Checkout) return { ok: false, message: SCRIPT_FAILED_MESSAGE };
    return await new Promise<OnlinePaymentResult>((resolve, reject) => {
      try {
        new Checkout({
          key,
          amount,
          order_id: orderId,
          name: request.customerName,
          prefill: { name: request.customerName, contact: request.customerContact },
          handler: (payment) => void verify(payment).then(resolve),
          modal: { ondismiss: () => resolve({ ok: false, message: CANCELLED_MESSAGE }) },
        }).open();
      } catch (error) {
        reject(error);
      }
    });
  } catch {
    return { ok: false, message: UNREACHABLE_MESSAGE };
  }
}
