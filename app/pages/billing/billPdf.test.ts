// @vitest-environment node
import { billPdfBase64, buildBillPdf, formatPdfRupees } from './billPdf';
import { sampleBill } from './fixtures';

interface Drawn {
  text: string;
  x: number;
  y: number;
}

// Reads the texts of the uncompressed page stream, with y measured from the top.
function drawnTexts(pdf: string): { width: number; height: number; texts: Drawn[] } {
  const box = /\/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]/.exec(pdf);
  const width = Number(box?.[1]);
  const height = Number(box?.[2]);
  const texts = [...pdf.matchAll(/([\d.]+) ([\d.]+) Td\n\((.*)\) Tj/g)].map((m) => ({
    text: m[3] ?? '',
    x: Number(m[1]),
    y: height - Number(m[2]),
  }));
  return { width, height, texts };
}

const at = (texts: Drawn[], text: string) => texts.find((t) => t.text === text);

describe('bill PDF', () => {
  it('lays out the receipt of a two-item bill', () => {
    const { width, height, texts } = drawnTexts(buildBillPdf('Willow & Wax', sampleBill()).output());
    expect([width, height]).toEqual([300, 536]);
    expect(texts.map((t) => [t.text, t.y])).toEqual([
      ['Willow & Wax', 36],
      ['Bill VL-2025-00042 · 7/3/2025', 56],
      ['Asha Rao · 98765 43210', 70],
      ['Haircut', 108],
      ['Rs. 1,250', 108],
      ['Head massage', 126],
      ['Rs. 1,23,456.5', 126],
      ['Subtotal', 168],
      ['Rs. 1,24,706.5', 168],
      ['Discount', 184],
      ['-Rs. 0', 184],
      ['Tax', 200],
      ['+Rs. 0', 200],
      ['TOTAL', 225],
      ['Rs. 1,24,706.5', 225],
      ['Payment: BANK-TRANSFER · paid', 254],
      ['Thank you for visiting Willow & Wax!', 274],
    ]);
    expect(at(texts, 'TOTAL')?.x).toBe(32);
  });

  it('stays one page for forty items', () => {
    const items = Array.from({ length: 40 }, (_, i) => ({ serviceId: `s${i}`, serviceName: `Service ${i}`, price: 100 }));
    const pdf = buildBillPdf('V', sampleBill({ items })).output();
    expect(drawnTexts(pdf).height).toBe(1220);
    expect(pdf.match(/\/Type \/Page\b/g)).toHaveLength(1);
  });

  it('writes a split bill as OTHER and shows letters the font lacks as "?"', () => {
    const { texts } = drawnTexts(
      buildBillPdf('V', sampleBill({ paymentMethod: 'other', customerName: 'आशा — Rao' })).output(),
    );
    expect(at(texts, 'Payment: OTHER · paid')).toBeDefined();
    expect(at(texts, '??? - Rao · 98765 43210')).toBeDefined();
  });

  it('answers the file as plain base64 of a PDF', () => {
    const base64 = billPdfBase64('V', sampleBill());
    expect(atob(base64).startsWith('%PDF-')).toBe(true);
  });

  it.each([
    [1250, 'Rs. 1,250'],
    [123456.5, 'Rs. 1,23,456.5'],
    [0, 'Rs. 0'],
    [10.1234, 'Rs. 10.123'],
  ])('writes %s as %s', (amount, text) => {
    expect(formatPdfRupees(amount)).toBe(text);
  });
});
