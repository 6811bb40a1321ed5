// The page's own figure code, bundled from app/ at test time and imported, so that the figures
// a test holds the core to are the ones the page works out, not a copy of them.
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const appDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../app');

const MODULES = {
  './pages/reports/dashboardFigures': ['dashboardFigures', 'dashboardFiguresFromAnswer'],
  './pages/reports/revenueReport': ['buildRevenueReport', 'chartSeries', 'revenueReportFromAnswer'],
  './pages/reports/figuresAnswers': ['decodeDashboardAnswer', 'decodeRevenueAnswer'],
  './pages/reports/confirmationOrder': ['confirmationOrder'],
  './pages/reports/confirmationDays': ['withDayHeads', 'dayHead'],
  './testing/figuresRoutes': ['paymentsAnswer'],
  './pages/billing/billOrder': ['newestFirst'],
  './pages/billing/billNumbers': ['highestOfYear'],
  './pages/billing/billsAnswers': ['decodePaymentsAnswer', 'decodeBillsAnswer', 'decodeBillNumberAnswer'],
  './pages/catalog/staffFigures': ['dayTallies', 'monthTallies'],
  './pages/catalog/staffAnswers': ['decodeStaffWorkAnswer'],
  './pages/catalog/offers': ['lastVisitByMobile'],
  './pages/catalog/lastVisitsAnswer': ['decodeLastVisits'],
  './pages/expenses/totals': ['newestDayFirst', 'expenseTotal', 'totalsByCategory'],
  './pages/expenses/expensesAnswers': ['decodeExpensesAnswer'],
  './pages/customers/customerList': ['mergeCustomers', 'orderedCustomerRows', 'segmentCounts', 'filterCustomerRows'],
  './pages/customers/customersAnswers': ['decodeCustomersAnswer', 'decodeCustomerHistoryAnswer', 'historyRows'],
  './pages/customers/profile': ['customerProfile'],
  './pages/bookings/bookingRules': ['bookedNamesBySlot', 'offeredDays'],
  './pages/bookings/dayBookingsAnswer': ['decodeDayBookingsAnswer', 'dayBookingsPath'],
  './pages/reports/days': ['inPeriod'],
  './messaging/messagesAnswers': ['decodeMessagesAnswer', 'decodeMessageIds'],
  './data/rows': ['decodeAppointment', 'decodeBill', 'decodeCustomer', 'decodeExpense', 'decodeStaffMember'],
  './shell/money': ['formatRupees'],
};
const NAMES = Object.values(MODULES).flat();
const ENTRY = Object.entries(MODULES)
  .map(([module, names]) => `export { ${names.join(', ')} } from '${module}';`)
  .join('\n');

function esbuildOfApp() {
  try {
    // vite depends on esbuild, so the app's own install holds it.
    return createRequire(path.join(appDir, 'package.json'))('esbuild');
  } catch (error) {
    throw new Error(`esbuild is not installed in ${appDir}/node_modules (run npm ci in app/): ${error.message}`);
  }
}

/** Bundles the page's figure modules into one ESM file and answers its exports. */
export async function loadPageFigures() {
  const esbuild = esbuildOfApp();
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-page-figures-'));
  try {
    const outfile = path.join(work, 'figures.mjs');
    const result = await esbuild.build({
      stdin: { contents: ENTRY, resolveDir: appDir, sourcefile: 'figures-entry.ts', loader: 'ts' },
      tsconfig: path.join(appDir, 'tsconfig.json'),
      bundle: true,
      format: 'esm',
      platform: 'node',
      target: 'node20',
      write: false,
      logLevel: 'silent',
    }).catch((error) => {
      throw new Error(`the page's figure modules do not bundle:\n${error.message}`);
    });
    await writeFile(outfile, result.outputFiles[0].text);
    const page = await import(pathToFileURL(outfile).href);
    // A re-export of a name the module lacks bundles quietly as nothing (it might be a type).
    const missing = NAMES.filter((name) => typeof page[name] !== 'function');
    if (missing.length > 0) throw new Error(`the page's modules do not export ${missing.join(', ')}`);
    return page;
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}
