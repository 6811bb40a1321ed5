// The revenue report CSV: a header, the period's appointments, then its bills.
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

/** Makes the file in memory and hands it to the web view as a download. */
export function exportRevenueCsv(report: RevenueReport, first: string, last: string): void {
  const blob = new Blob([revenueCsvText(report)], { type: 'text/csv' });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = revenueCsvFileName(first, last);
  document.body.append(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}
