import { jsPDF } from 'jspdf';
import { saveFileAt, type SaveOutcome } from '../../platform/files';
import { BILL_PDF_DIALOG_TITLE } from '../../messaging/whatsapp';
import { formatRupees } from '../../shell/money';
import { numericDay } from './billDates';
import { billFileName } from './billNumbers';
import { methodCode } from './paymentVocabulary';
import type { Bill } from './types';

/** Money as the receipt writes it: the font has no rupee sign. */
export function formatPdfRupees(amount: number): string {
  return formatRupees(amount).replace(/^₹/, 'Rs. ');
}

const WIDTH = 300;
const BASE_HEIGHT = 500;
const ROW = 18;
const LEFT = 24;
const RIGHT = 276;

// The standard Helvetica writes Latin-1 only; the writer drops or garbles
// anything else, so common marks get their plain form and the rest shows as "?".
const PLAIN_MARKS: Record<string, string> = { '‘': "'", '’': "'", '“': '"', '”': '"', '–': '-', '—': '-', '•': '*', '…': '...', '₹': 'Rs.' };
function printable(text: unknown): string {
  return Array.from(String(text ?? ''), (ch) => ((ch.codePointAt(0) ?? 0) <= 0xff ? ch : (PLAIN_MARKS[ch] ?? '?'))).join('');
}

type Doc = InstanceType<typeof jsPDF>;

function write(doc: Doc, text: string, x: number, y: number, align: 'left' | 'right' = 'left') {
  doc.text(printable(text), x, y, { align });
}

function rule(doc: Doc, y: number) {
  doc.setDrawColor(220);
  doc.setLineWidth(0.2);
  doc.line(LEFT, y, RIGHT, y);
}

/** The one-page receipt of a bill, narrow like a till slip. */
export function buildBillPdf(salonName: string, bill: Bill): Doc {
  const items = Array.isArray(bill.items) ? bill.items : [];
  const doc = new jsPDF({ unit: 'pt', format: [WIDTH, BASE_HEIGHT + ROW * items.length], orientation: 'portrait' });
  let y = 36;

  doc.setFont('helvetica', 'bold');
  doc.setFontSize(16);
  doc.setTextColor(0);
  write(doc, salonName, LEFT, y);
  y += 20;

  doc.setFont('helvetica', 'normal');
  doc.setFontSize(10);
  doc.setTextColor(90);
  write(doc, `Bill ${bill.billNumber} · ${numericDay(bill.date)}`, LEFT, y);
  y += 14;
  write(doc, `${bill.customerName} · ${bill.mobile}`, LEFT, y);
  y += 20;

  rule(doc, y);
  y += 18;

  doc.setFontSize(11);
  doc.setTextColor(20);
  for (const item of items) {
    write(doc, item.serviceName, LEFT, y);
    write(doc, formatPdfRupees(item.price), RIGHT, y, 'right');
    y += ROW;
  }

  y += 6;
  rule(doc, y);
  y += 18;

  const totals: [string, string][] = [
    ['Subtotal', formatPdfRupees(bill.subtotal)],
    ['Discount', `-${formatPdfRupees(bill.discount)}`],
    ['Tax', `+${formatPdfRupees(bill.tax)}`],
  ];
  for (const [label, amount] of totals) {
    doc.setTextColor(90);
    write(doc, label, LEFT, y);
    doc.setTextColor(20);
    write(doc, amount, RIGHT, y, 'right');
    y += 16;
  }

  y += 4;
  doc.setFillColor(26, 27, 24);
  doc.rect(LEFT, y - 14, RIGHT - LEFT, 28, 'F');
  doc.setFont('helvetica', 'bold');
  doc.setFontSize(13);
  doc.setTextColor(250, 247, 240);
  write(doc, 'TOTAL', LEFT + 8, y + 5);
  write(doc, formatPdfRupees(bill.totalAmount), RIGHT - 8, y + 5, 'right');
  y += 34;

  doc.setFont('helvetica', 'normal');
  doc.setFontSize(9);
  doc.setTextColor(120);
  write(doc, `Payment: ${methodCode(bill.paymentMethod)} · ${bill.paymentStatus}`, LEFT, y);
  y += 20;
  write(doc, `Thank you for visiting ${salonName}!`, LEFT, y);
  return doc;
}

/** The PDF file's bytes as base64 text, with no data-URL header. */
export function billPdfBase64(salonName: string, bill: Bill): string {
  const uri = buildBillPdf(salonName, bill).output('datauristring');
  return uri.slice(uri.indexOf('base64,') + 'base64,'.length);
}

/**
 * Offers the PDF named after the bill number: a download in a browser, the save dialog on the
 * desktop. Answers where it went; never fails.
 */
export async function downloadBillPdf(salonName: string, bill: Bill): Promise<SaveOutcome> {
  try {
    return await saveFileAt(billFileName(bill.billNumber), billPdfBase64(salonName, bill), 'application/pdf', BILL_PDF_DIALOG_TITLE);
  } catch (error) {
    console.warn('[save]', error);
    return { status: 'failed' };
  }
}
