// The pages the benchmark times, how to reach each, what shows it is drawn, and the table its
// floor draws. A list is found by its selector (and, for a list without a name of its own, the
// heading of the section it sits in); its rows carry aria-rowindex or aria-posinset.

export const NAV = 'nav[aria-label="Admin pages"]';
export const SETTINGS_TABS = 'nav[aria-label="Settings sections"]';

const REPORTS_DRAWN =
  'main:has(section[aria-label="Report totals"]:not([aria-busy])) section[aria-label="Revenue trend"]:not([aria-busy]) svg[role="img"]';

export const TIMED_PAGES = [
  { name: 'Customers', nav: 'Customers', list: { selector: 'table[aria-label="Customers"]' }, floor: 'customers' },
  { name: 'WhatsApp log', nav: 'WhatsApp', list: { selector: 'table[aria-label="WhatsApp messages"]' }, floor: 'whatsapp_log' },
  { name: 'Payments', nav: 'Payments', list: { selector: 'table[aria-label="Bills"]' }, floor: 'bills' },
  { name: 'Billing / POS: past bills', nav: 'Billing / POS', list: { selector: 'main section ul', heading: 'Past bills' }, floor: 'bills' },
  {
    name: 'Dashboard: confirmations',
    nav: 'Dashboard',
    list: { selector: 'section[aria-label="Customer Confirmation"] table, section[aria-label="Customer Confirmation"] ul' },
    floor: 'appointments',
  },
  {
    name: 'Activity log',
    nav: 'Settings',
    tab: 'Activity log',
    list: { selector: 'main section ul', heading: 'Activity log' },
    floor: 'audit',
  },
  { name: 'Expenses', nav: 'Expenses', list: { selector: 'ul[aria-label="Expenses"]' }, floor: 'expenses' },
  {
    name: 'Reports & Analytics',
    nav: 'Reports & Analytics',
    // No list: drawn once every total is read and the revenue chart is there.
    list: { selector: REPORTS_DRAWN, rowless: true },
    floor: 'bills',
  },
];

/** The list that shows a page's first open is done, by its navigation label. */
export function firstOpenList(label) {
  return TIMED_PAGES.find((page) => page.nav === label && !page.tab)?.list;
}

/** The re-read after an outside write is measured with each of these open. */
export const REREAD_PAGES = ['Dashboard', 'Billing / POS', 'Payments'];

/** How the floor reads each table: the route and the member of its answer that holds the rows. */
export const FLOOR_TABLES = {
  customers: { route: '/api/data/customers', key: 'rows' },
  whatsapp_log: { route: '/api/data/whatsapp_log', key: 'rows' },
  bills: { route: '/api/data/bills', key: 'rows' },
  appointments: { route: '/api/data/appointments', key: 'rows' },
  audit: { route: '/api/audit', key: 'entries' },
  expenses: { route: '/api/data/expenses', key: 'rows' },
};

/**
 * The Dashboard's first screen: the confirmation table's first row, and the key figures with
 * real values rather than the mark a figure shows while its lists are being read.
 */
export const FIRST_SCREEN = {
  // A line still being read is marked busy: only a drawn booking or day counts.
  rows: 'section[aria-label="Customer Confirmation"] :is([aria-rowindex], [aria-posinset]):not([aria-busy])',
  figures: 'section[aria-label="Key metrics"]',
  pending: '—',
};

/**
 * The answers the first screen is drawn from, as its floor reads them ({today} is today's
 * YYYY-MM-DD). A route the server does not answer (404) is left out of the floor.
 */
export const FIRST_SCREEN_READS = [
  '/api/figures/dashboard?today={today}',
  '/api/data/staff',
  '/api/data/settings',
  '/api/figures/bookings?today={today}&from=0&count=100',
];

export const firstScreenReads = (today) => FIRST_SCREEN_READS.map((route) => route.replaceAll('{today}', today));

/** The Reports page's custom range: its fields, what shows it drawn, and the figure that must change. */
export const REPORTS = {
  nav: 'Reports & Analytics',
  period: 'section[aria-label="Report period"]',
  custom: 'Custom Range',
  start: 'Start date',
  end: 'End date',
  drawn: REPORTS_DRAWN,
  totals: 'section[aria-label="Report totals"]',
  figure: 'Total Revenue',
  // The page takes no earlier day.
  firstDay: '2000-01-01',
};

/** The ranges timed, each ending today: so many years back, but not before the page's first day. */
export function reportRanges(today, years = [1, 10, 100]) {
  return years.map((n) => {
    const [y, m, d] = today.split('-').map(Number);
    const back = new Date(y - n, m - 1, d, 12);
    const pad = (v, width = 2) => String(v).padStart(width, '0');
    const wanted = `${pad(back.getFullYear(), 4)}-${pad(back.getMonth() + 1)}-${pad(back.getDate())}`;
    const first = wanted < REPORTS.firstDay ? REPORTS.firstDay : wanted;
    const years = `${n} year${n === 1 ? '' : 's'}`;
    const label = first === wanted ? years : `${years} (from ${first}, the first day allowed)`;
    return { years: n, label, first, last: today };
  });
}
