// The pages the benchmark times, how to reach each, what shows it is drawn, and the table its
// floor draws. A list is found by its selector (and, for a list without a name of its own, the
// heading of the section it sits in); its rows carry aria-rowindex or aria-posinset.

export const NAV = 'nav[aria-label="Admin pages"]';
export const SETTINGS_TABS = 'nav[aria-label="Settings sections"]';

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
    list: {
      selector: 'main:has(section[aria-label="Report totals"]:not([aria-busy])) section[aria-label="Revenue trend"]:not([aria-busy]) svg[role="img"]',
      rowless: true,
    },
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
