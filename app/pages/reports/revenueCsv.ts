// The revenue report CSV: a header, the period's appointments, then its bills.
import { bytesToBase64 } from '../../platform/base64';
import { saveFileAt, type SaveOutcome } from '../../platform/files';
import { platform } from '../../platform/platform';
import type { RevenueReport } from './revenueReport';

const HEADER = ['Type', 'Date', 'Name', 'Amount', 'Payment Method', 'Payment Status'];

// A cell that a spreadsheet would read as a formula gets a leading apostrophe:
// names typed on the public booking page must not run as formulas.
const FORMULA_START = /^[=+\-@\t\r]/;

const quoted = (value: string) => `"${value.replaceAll('"', '""')}"`;

function textField(value: string): string {
  return quoted(FORMULA_START.test(value) ? `'${value}` : value);
}

/** The shortest decimal form that reads back as the same number, never grouped; a minus stays a number. */
function amountField(value: number): string {
  return quoted(Number.isFinite(value) ? String(value) : '');
}

function line(type: string, date: string, name: string, amount: number, method = '', status = ''): string {
  return [textField(type), textField(date), textField(name), amountField(amount), textField(method), textField(status)].join(',');
}

export function revenueCsvText(report: RevenueReport): string {
  const lines = [HEADER.map(textField).join(',')];
  for (const row of report.periodAppointments) {
    lines.push(line('Appointment', row.date, row.clientName, row.price, row.paymentMethod, row.paymentStatus));
  }
  for (const row of report.periodBills) {
    lines.push(line('Bill', row.date.slice(0, 10), row.customerName, row.totalAmount, row.paymentMethod, row.paymentStatus));
  }
  return lines.join('\n');
}

export function revenueCsvFileName(first: string, last: string): string {
  return `revenue-report-${first}-to-${last}.csv`;
}

/**
 * Makes the file in memory: on the desktop it is saved where the user chooses in the save
 * dialog, in a browser it is handed to the browser as a download. Answers where it went.
 */
export async function exportRevenueCsv(report: RevenueReport, first: string, last: string): Promise<SaveOutcome> {
  if (platform() === 'windows') {
    const content = bytesToBase64(new TextEncoder().encode(revenueCsvText(report)));
    return saveFileAt(revenueCsvFileName(first, last), content, 'text/csv', 'Save revenue CSV');
  }
  const blob = new Blob([revenueCsvText(report)], { type: 'text/csv' });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = revenueCsvFileName(first, last);
  document.body.append(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
  return { status: 'saved', path: null };
}
