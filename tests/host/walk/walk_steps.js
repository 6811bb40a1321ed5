// The salon's main road in the desktop window, for host_desktop_walk. The program evaluates this
// file in the page for every call and ends it with one of:
//   walk.step(index)    the step at index: { state: 'wait' | 'done' | 'failed' | 'end', name, ... }
//   walk.settled(size)  'done' once the page is the window's size and has stopped moving
//   walk.look(page)     { problems: [...] }: the page is styled and nothing lies outside its
//                       card or the window
// A step runs again on every tick until it answers 'done', so it acts only once it has found
// what it acts on. 'done' may carry `look` (a page to check at every size) or `dialog` (the
// native dialog the step opened, for the program to answer as the user would).

const OWNER = { salon: 'Lunessa Hair & Beauty', name: 'Asha Rao', id: 'asha', password: 'Lunessa-2026' };
const BACKUP_PASSWORD = 'plait-4729';
const BACKUP_FILE = 'lunessa.vlbackup';
const CUSTOMER = { name: 'Priya Sharma', mobile: '98765 43210', town: 'Thrissur' };
const GUEST = { name: 'Lakshmi Menon', mobile: '98470 12345', town: 'Kochi' };

// ---- finding things as a person does: by the label they read ----

const norm = (text) => (text ?? '').replace(/\s+/g, ' ').trim();
const matches = (name, text) => (name instanceof RegExp ? name.test(text) : text === name);

/** The text a person reads in the element: words of its parts apart, hidden parts left out. */
function textOf(node) {
  if (node.nodeType === Node.TEXT_NODE) return node.textContent;
  if (node.nodeType !== Node.ELEMENT_NODE || node.getAttribute('aria-hidden') === 'true') return '';
  return [...node.childNodes].map(textOf).join(node.childElementCount > 0 ? ' ' : '');
}

/** The accessible name, as near as the walk needs it. */
function nameOf(element) {
  const label = element.getAttribute('aria-label');
  if (label) return norm(label);
  const by = element.getAttribute('aria-labelledby');
  if (by) return norm(by.split(/\s+/).map((id) => document.getElementById(id)?.textContent).join(' '));
  // The text as written, not as styled: an upper-case label is still "Salon name".
  if (element.labels?.length) return norm(textOf(element.labels[0]));
  const text = norm(textOf(element));
  return text || norm(element.getAttribute('title') ?? element.getAttribute('placeholder') ?? '');
}

function shown(element) {
  if (!element?.isConnected) return false;
  const box = element.getBoundingClientRect();
  return box.width >= 1 && box.height >= 1 && getComputedStyle(element).visibility !== 'hidden';
}

/** The part of the page labelled `scope` (a region, a navigation), or the whole document. */
function within(scope) {
  if (!scope) return document;
  return [...document.querySelectorAll('[aria-label]')].find((element) => element.getAttribute('aria-label') === scope && shown(element)) ?? null;
}

const CONTROLS = 'button, [role="button"], a[href], [role="tab"]';

function control(name, scope) {
  const root = within(scope);
  if (!root) return null;
  return [...root.querySelectorAll(CONTROLS)].find((element) => shown(element) && matches(name, nameOf(element))) ?? null;
}

function field(label, scope) {
  const root = within(scope);
  if (!root) return null;
  return [...root.querySelectorAll('input, select, textarea')].find((element) => matches(label, nameOf(element)) && (shown(element) || element.type === 'checkbox')) ?? null;
}

/** Clicks the control named `name` once it is there and enabled; false until then. */
function press(name, scope) {
  const found = control(name, scope);
  if (!found || found.disabled || found.getAttribute('aria-disabled') === 'true') return false;
  found.click();
  return true;
}

/** Types into a React field: the native value setter, then the event React listens for. */
function type(label, text, scope) {
  const input = field(label, scope);
  if (!input) return false;
  const prototype = input instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, 'value').set.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
  return input.value === text;
}

/** Chooses the option whose text or value is `option` in the choice labelled `label`. */
function choose(label, option, scope) {
  const select = field(label, scope);
  const wanted = select && [...select.options].find((item) => item.value === option || norm(item.textContent) === option);
  if (!wanted) return false;
  Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, wanted.value);
  select.dispatchEvent(new Event('change', { bubbles: true }));
  return true;
}

/** Presses the control until `reached` holds: one press a tick, each seen before the next. */
function pressUntil(name, scope, reached) {
  if (reached()) return true;
  press(name, scope);
  return false;
}

/** Presses a choice (a service, a day, a stylist) until it shows as chosen. */
const pick = (name, scope) => pressUntil(name, scope, () => control(name, scope)?.getAttribute('aria-pressed') === 'true');

const title = () => norm(document.querySelector('h1')?.textContent);
const says = (text) => document.body.innerText.includes(text);
const alertText = () => norm([...document.querySelectorAll('[role="alert"]')].filter(shown).map((element) => element.textContent).join(' '));

// ---- step answers ----

const wait = (why) => ({ state: 'wait', why });
const done = (more = {}) => ({ state: 'done', ...more });
const failed = (error) => ({ state: 'failed', error });

function session() {
  const kept = localStorage.getItem('velmora-session') ?? sessionStorage.getItem('velmora-session');
  return kept ? JSON.parse(kept) : null;
}

/** A marked request to the core with the page's session, as the request layer sends it. */
async function api(method, path, body) {
  const headers = { 'X-Velmora-Api': '1', 'Content-Type': 'application/json', Authorization: `Bearer ${session()?.token}` };
  const answer = await fetch(path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const data = await answer.json();
  if (answer.status !== 200) throw new Error(`${method} ${path} answered ${answer.status}: ${data.error}`);
  return data;
}

/** A small picture as the gallery keeps photos: a data URL. */
function photo(colour) {
  const canvas = document.createElement('canvas');
  canvas.width = 240;
  canvas.height = 180;
  const paint = canvas.getContext('2d');
  paint.fillStyle = colour;
  paint.fillRect(0, 0, 240, 180);
  paint.fillStyle = '#c6a76a';
  paint.fillRect(60, 45, 120, 90);
  return canvas.toDataURL('image/png');
}

const today = () => {
  const now = new Date();
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
};

// ---- the road ----

/** A step that acts: `act` answers true once it acted, a text when it cannot go on. */
const act = (name, action) => ({
  name,
  run: async () => {
    const outcome = await action();
    if (typeof outcome === 'string') return failed(outcome);
    if (outcome && typeof outcome === 'object') return outcome;
    return outcome ? done() : wait(name);
  },
});

/**
 * A step that waits until `ready` holds, then has the page looked at as `page`; `subject`, when
 * given, finds what the look is about, which is scrolled into view as the user would before
 * each screenshot.
 */
const look = (page, ready, subject) => ({
  name: `looking at ${page}`,
  run: async () => {
    const problem = alertText();
    const outcome = await ready();
    if (typeof outcome === 'string') return failed(outcome);
    if (!outcome) return wait(problem ? `${page}; the page says: ${problem}` : page);
    window.walkSubject = subject?.() ?? null;
    return done({ look: page });
  },
});

/** The admin page titled `heading` is drawn: its title, and no page still loading. */
const adminPage = (heading) => () =>
  title() === heading && !document.querySelector('[aria-label="Loading page"]') && document.getElementById('dashboard')?.childElementCount > 0;

const NAV = 'Admin pages';
const ADMIN_PAGES = [
  'Dashboard', 'Book Appointments', 'Billing / POS', 'Customers', 'Staff / Stylists', 'Services', 'Inventory',
  'Offers & Membership', 'Gallery', 'Customer Feedback', 'Expenses', 'Payments', 'Reports & Analytics', 'WhatsApp', 'Settings',
];
const SETTINGS_TABS = ['Shop profile', 'Contact & hours', 'Billing settings', 'Online booking', 'Activity log'];
const PORTAL_PAGES = ['Dashboard', 'Services', 'Staff / Stylists', 'Book Appointment', 'Offers & Membership', 'Gallery', 'Customer Feedback'];

const signIn = (who) => [
  act(`choosing Staff / Admin Login (${who})`, () => press(/^Staff \/ Admin Login/)),
  look('Staff sign-in', () => field('User ID') !== null),
  act('typing the owner\'s ID and password', () => type('User ID', OWNER.id) && type('Password', OWNER.password)),
  act('pressing Sign In', () => press('Sign In')),
  act('waiting for the Dashboard', () => adminPage('Dashboard')() || (says('Invalid ID or password.') ? 'the sign-in was refused' : false)),
];

/** Seeds what the catalogue pages show; the booking and the bill then come through the page. */
async function seedSalon() {
  const rows = {
    services: [
      { id: 'svc-hair', name: 'Haircut & Styling', category: 'Hair', price: 500, offerPrice: null, durationMinutes: 45, enabled: true },
      { id: 'svc-colour', name: 'Global Colour', category: 'Hair', price: 2600, offerPrice: 2400, durationMinutes: 120, enabled: true },
      { id: 'svc-facial', name: 'Gold Facial', category: 'Skin', price: 1800, offerPrice: null, durationMinutes: 60, enabled: true },
      { id: 'svc-thread', name: 'Threading', category: 'Brows', price: 150, offerPrice: null, durationMinutes: 15, enabled: true },
    ],
    staff: [
      { id: 'st-meera', name: 'Meera Iyer', role: 'Senior Stylist', status: 'available', phone: '98450 11111' },
      { id: 'st-ravi', name: 'Ravi Kumar', role: 'Colourist', status: 'available', phone: '98450 22222' },
    ],
    offers: [
      { id: 'off-monsoon', title: 'Monsoon glow', description: 'A facial with every colour.', discount: '10% off', discountType: 'percent', discountValue: 10, active: true, timesUsed: 0 },
    ],
    inventory_items: [
      { id: 'inv-shampoo', product: 'Keratin shampoo', brand: 'Lumière', inStock: 3, minStock: 5, unitCost: 420.5, usedThisMonthValue: 0, retailSoldValue: 0 },
      { id: 'inv-colour', product: 'Colour tube 5.0', brand: 'Tint & Co', inStock: 18, minStock: 6, unitCost: 310, usedThisMonthValue: 0, retailSoldValue: 0 },
    ],
    expenses: [
      { id: 'exp-rent', amount: 18000, date: today(), category: 'Rent', details: 'Shop rent', paidBy: 'Asha' },
      { id: 'exp-towels', amount: 1250, date: today(), category: 'Supplies', details: 'Towels' },
    ],
    feedback: [{ id: 'fb-1', customerName: 'Kavya Menon', rating: 5, comment: 'Lovely haircut, friendly staff.' }],
    gallery_images: [
      { id: 'img-bridal', url: photo('#1f4d3d'), caption: 'Bridal look' },
      { id: 'img-bob', url: photo('#9c4436'), caption: 'Short bob' },
    ],
  };
  for (const [table, list] of Object.entries(rows)) {
    for (const row of list) await api('POST', `/api/data/${table}`, row);
  }
  return true;
}

const STEPS = [
  look('First-run setup', () => field('Salon name') !== null && control('Create salon') !== null),
  act('filling the first-run form', () =>
    type('Salon name', OWNER.salon) && type('Owner name', OWNER.name) && type('Owner login ID', OWNER.id) &&
    type('PIN or password', OWNER.password) && type('Repeat it', OWNER.password)),
  act('pressing Create salon', () => press('Create salon')),
  act('waiting for the Dashboard after the setup', () => adminPage('Dashboard')() || (alertText() ? `the setup form said: ${alertText()}` : false)),
  act('seeding the catalogue, stock, expenses, feedback and gallery', seedSalon),
  act('logging out', () => press('Log out')),
  look('Entry screen', () => title() === 'Sign in' && control(/^Continue as Customer/) !== null),

  // The customer portal, without a session.
  act('choosing Continue as Customer', () => press(/^Continue as Customer/)),
  ...PORTAL_PAGES.flatMap((page) => [
    act(`opening the portal's ${page}`, () => press(page, 'Portal pages')),
    look(`Portal ${page}`, () => title() === page && (page !== 'Services' || says('Haircut & Styling'))),
  ]),
  act('back to the portal\'s Dashboard', () => press('Dashboard', 'Portal pages')),
  act('choosing Appointments booked', () => press(/Appointments booked/)),
  look('Portal Appointments Booked', () => title() === 'Appointments Booked'),
  act('leaving the portal', () => press('Logout')),

  ...signIn('the first sign-in'),

  // A booking through the wizard.
  act('opening Book Appointments', () => press('Book Appointments', NAV)),
  act('filling the customer', () =>
    adminPage('Book Appointments')() && type('Customer name', GUEST.name) && type('Phone number', GUEST.mobile) && type('Village / Town', GUEST.town)),
  act('choosing Global Colour', () => pick(/^Global Colour/, 'Booking step')),
  act('choosing Threading', () => pick(/^Threading/, 'Booking step')),
  look('Booking wizard: services', () => says('2 selected')),
  act('continuing to the date', () => press('Continue')),
  act('choosing tomorrow', () => {
    const tomorrow = within('Day')?.querySelectorAll('button')[1];
    if (!tomorrow) return false;
    return tomorrow.getAttribute('aria-pressed') === 'true' || (tomorrow.click(), false);
  }),
  act('choosing 10:00 AM', () => pick('10:00 AM', 'Booking step')),
  look('Booking wizard: date and time', () => control('10:00 AM')?.getAttribute('aria-pressed') === 'true'),
  act('continuing to the stylist', () => press('Continue')),
  act('choosing Meera Iyer', () => pick(/^Meera Iyer/, 'Booking step')),
  look('Booking wizard: stylist', () => control(/^Meera Iyer/)?.getAttribute('aria-pressed') === 'true'),
  act('continuing to the payment', () => press('Continue')),
  act('choosing Cash', () => pick(/^Cash/, 'Booking step')),
  look('Booking wizard: payment', () => says('at the salon')),
  act('continuing to the review', () => press('Continue')),
  look('Booking wizard: review', () => control('Confirm Appointment') !== null),
  act('pressing Confirm Appointment', () => press('Confirm Appointment')),
  look('Booking wizard: confirmed', () => norm(document.querySelector('h2, h3')?.textContent) !== '' && says('Appointment confirmed')),

  // A bill with a split payment, and its PDF through the save dialog.
  act('opening Billing / POS', () => press('Billing / POS', NAV)),
  act('adding Haircut & Styling to the bill', () =>
    adminPage('Billing / POS')() && pressUntil(/^Haircut & Styling/, null, () => field('Price of Haircut & Styling') !== null)),
  act('adding Gold Facial to the bill', () => pressUntil(/^Gold Facial/, null, () => field('Price of Gold Facial') !== null)),
  act('filling the customer of the bill', () =>
    type('Customer name', CUSTOMER.name) && type('Mobile number', CUSTOMER.mobile) && choose('Chair', 'Meera Iyer')),
  act('splitting the payment', () => {
    const split = field('Split payment across methods');
    if (!split) return false;
    if (!split.checked) split.click();
    return split.checked;
  }),
  act('adding payment lines up to two', () => pressUntil('Add payment', null, () => field('Amount of payment 2') !== null)),
  act('sharing the bill between cash and UPI', () => {
    const payable = /of ₹([\d,]+(?:\.\d+)?) allocated/.exec(document.body.innerText);
    if (!payable || !field('Amount of payment 2')) return false;
    const total = Number(payable[1].replaceAll(',', ''));
    return type('Amount of payment 1', '1000') && choose('Method of payment 2', 'upi') && type('Amount of payment 2', String(total - 1000));
  }),
  look('Billing with a split payment', () => /₹([\d,]+) of ₹\1 allocated/.test(document.body.innerText), () => control('Collect & print')),
  act('pressing Collect & print', () => press('Collect & print')),
  act('waiting for the collected bill', () => {
    const banner = /Bill (\S+) collected — ready for the next customer\./.exec(document.body.innerText);
    if (alertText()) return `the Billing page said: ${alertText()}`;
    return banner ? done({ bill: banner[1] }) : false;
  }),
  act('pressing Download PDF on the bill', () => {
    const number = /Bill (\S+) collected/.exec(document.body.innerText)?.[1];
    if (!number || !press(`Download PDF of ${number}`)) return false;
    return done({ dialog: { kind: 'save', title: 'Save bill PDF', name: `${number}.pdf`, magic: '%PDF' } });
  }),
  look('Billing after the bill', () => says('Saved the bill PDF to ') || (says('Could not save the bill PDF on this device.') ? 'the bill PDF was not saved' : false), () => control(/^Download PDF of /)),

  // Every admin page from the side bar, with the booking and the bill in it.
  ...ADMIN_PAGES.flatMap((page) => [
    act(`opening ${page}`, () => press(page, NAV)),
    look(page, adminPage(page)),
  ]),
  ...SETTINGS_TABS.flatMap((tab) => [
    act(`opening the ${tab} tab`, () => press(tab, 'Settings sections')),
    look(`Settings: ${tab}`, () => control(tab, 'Settings sections')?.getAttribute('aria-current') === 'page'),
  ]),
  act('opening Admin access', () => press('Admin access')),
  look('Admin Panel', adminPage('Admin Panel')),

  // A backup saved through the save dialog and opened again through the open dialog.
  act('opening Settings', () => press('Settings', NAV)),
  act('opening the Backup tab', () => adminPage('Settings')() && press('Backup & restore', 'Settings sections')),
  act('typing a backup password', () => type('New backup password', BACKUP_PASSWORD)),
  act('pressing Save password', () => press('Save password')),
  act('pressing Save backup file', () => {
    if (!says('Backup password saved.')) return alertText() ? `the Backup tab said: ${alertText()}` : false;
    if (!press('Save backup file')) return false;
    return done({ dialog: { kind: 'save', title: 'Save backup file', name: BACKUP_FILE, magic: 'VLBK1' } });
  }),
  look('Backup tab', () => {
    if (alertText()) return `the Backup tab said: ${alertText()}`;
    return says('Backup saved to a file.') && says('Last backup today to a file.');
  }, () => control('Restore…')),
  act('pressing Restore…', () => press('Restore…')),
  act('pressing Choose backup file', () => {
    if (!press('Choose backup file', 'Restore a backup')) return false;
    return done({ dialog: { kind: 'open', title: 'Choose a backup file', name: BACKUP_FILE } });
  }),
  act('typing the backup password', () => says(`Selected: ${BACKUP_FILE}`) && type('Backup password', BACKUP_PASSWORD, 'Restore a backup')),
  act('pressing Open', () => press('Open', 'Restore a backup')),
  look('Restore panel with the opened backup', () => {
    const panel = within('Restore a backup');
    const error = panel?.querySelector('[role="alert"]')?.textContent;
    if (error) return `the restore panel said: ${error}`;
    return /\d+ records · \d+ customers · 1 bills · 1 appointments/.test(panel?.innerText ?? '') && control('Restore this backup') !== null;
  }, () => within('Restore a backup')),
  act('pressing Restore this backup', () => {
    if (!press('Restore this backup')) return false;
    window.walkBeforeTheReload = true;
    return done({ dialog: { kind: 'message', text: 'This replaces ALL data on this device with the backup. Continue?', choice: 'OK' } });
  }),
  act('waiting for the reload after the restore', () => {
    if (window.walkBeforeTheReload) {
      const error = within('Restore a backup')?.querySelector('[role="alert"]')?.textContent;
      return error ? `the restore panel said: ${error}` : false;
    }
    return title() === 'Sign in' || title() === 'Dashboard';
  }),
  act('leaving the admin app after the restore', () => title() === 'Sign in' || press('Log out')),
  ...signIn('after the restore'),
  act('opening Payments after the restore', () => press('Payments', NAV)),
  look('Payments after the restore', () => adminPage('Payments')() && says(CUSTOMER.name)),
];

const walk = {
  async step(index) {
    const step = STEPS[index];
    if (!step) return { state: 'end', name: 'the end of the road' };
    window.walkSubject = null;
    if ((document.getElementById('root')?.childElementCount ?? 0) === 0) return { ...wait('the interface to start'), name: step.name };
    try {
      return { ...(await step.run()), name: step.name };
    } catch (error) {
      return { ...failed(`the step threw: ${error.message}`), name: step.name };
    }
  },

  async settled({ width, height }) {
    if (innerWidth !== width || innerHeight !== height) return wait(`the page to be ${width}x${height}, not ${innerWidth}x${innerHeight}`);
    if (window.walkSubject?.isConnected) window.walkSubject.scrollIntoView({ block: 'nearest' });
    const before = layoutPrint();
    await new Promise((next) => requestAnimationFrame(() => requestAnimationFrame(next)));
    if (layoutPrint() !== before) return wait('the page to stop moving');
    // Transitions move what they change (a drawer, a hover); the keyframe animations are the
    // entry screen's decoration and move nothing else.
    const moving = document.getAnimations().filter((animation) => animation instanceof CSSTransition && animation.playState === 'running');
    return moving.length === 0 ? done() : wait(`${moving.length} transitions to end`);
  },

  look(page) {
    return { problems: [...styleProblems(), ...fitProblems()], page };
  },
};

// ---- what a look checks ----

const CHECKED = 'button, [role="button"], a[href], input:not([type="hidden"]), select, textarea, [role="tab"], th, [role="columnheader"]';

/** Where everything is, to tell when the page stops moving. */
function layoutPrint() {
  const parts = [document.documentElement.scrollWidth, document.documentElement.scrollHeight, scrollY];
  for (const element of document.querySelectorAll(`${CHECKED}, h1, h2, h3, section, img`)) {
    const box = element.getBoundingClientRect();
    parts.push(Math.round(box.x), Math.round(box.y), Math.round(box.width), Math.round(box.height));
  }
  return parts.join(',');
}

function styleProblems() {
  const problems = [];
  const body = getComputedStyle(document.body);
  if (body.backgroundColor !== 'rgb(239, 235, 225)') problems.push(`unstyled: the body's background is ${body.backgroundColor}, not the page colour #efebe1`);
  if (!body.fontFamily.startsWith('system-ui')) problems.push(`unstyled: the body's font is ${body.fontFamily}, not the system font stack`);
  const token = getComputedStyle(document.documentElement).getPropertyValue('--color-page').trim();
  if (token !== '#efebe1') problems.push(`unstyled: --color-page is "${token}"`);
  const rules = [...document.styleSheets].filter((sheet) => (sheet.href ?? '').includes('/assets/')).map((sheet) => sheet.cssRules.length);
  if (!rules.some((count) => count > 0)) problems.push(`unstyled: the stylesheet has no rules (${rules.length} sheets from /assets/)`);
  for (const image of document.images) {
    const width = image.getBoundingClientRect().width;
    if (image.src.endsWith('/logo.png') && shown(image) && width > 64) problems.push(`the logo is ${Math.round(width)} px wide`);
  }
  return problems;
}

function describe(element) {
  const tag = element.tagName.toLowerCase();
  const role = element.getAttribute('role');
  const heading = element.dataset.walkColumn ? norm(element.querySelector('h1, h2, h3, h4, label, p')?.textContent) : '';
  const name = (heading || nameOf(element)).slice(0, 50);
  let kind = tag;
  if (tag === 'th' || role === 'columnheader' || element.dataset.walkColumn) kind = 'column';
  else if (tag === 'button' || role === 'button') kind = 'button';
  else if (tag === 'a') kind = 'link';
  else if (tag === 'input') kind = element.type === 'checkbox' ? 'check box' : 'field';
  else if (tag === 'select') kind = 'choice';
  else if (tag === 'textarea') kind = 'text area';
  else if (role === 'tab') kind = 'tab';
  return name ? `${kind} "${name}"` : kind;
}

function describeCard(card) {
  const label = card.getAttribute('aria-label') ?? norm(card.querySelector('h1, h2, h3, h4')?.textContent) ?? '';
  const name = (label || norm(card.innerText).slice(0, 40)).slice(0, 50);
  return name ? `card "${name}"` : `card <${card.tagName.toLowerCase()}>`;
}

const CONTROL_TAGS = new Set(['BUTTON', 'A', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL']);

function isCard(element, style) {
  if (CONTROL_TAGS.has(element.tagName) || element.getAttribute('role') === 'button') return false;
  if (parseFloat(style.borderTopLeftRadius) < 8) return false;
  const bordered = ['Top', 'Right', 'Bottom', 'Left'].every((side) => parseFloat(style[`border${side}Width`]) > 0);
  const filled = style.backgroundColor !== 'rgba(0, 0, 0, 0)' && style.backgroundColor !== 'transparent';
  return bordered || filled;
}

const scrolls = (value) => value === 'auto' || value === 'scroll';

/**
 * What holds the element: its card, and the nearest containers that scroll it sideways or up
 * and down (what lies outside those is scrolled away, not cut); null for a hidden element.
 */
function holders(element) {
  const found = { card: null, across: null, down: null, fixed: false };
  for (let at = element; at && at !== document.body; at = at.parentElement) {
    const style = getComputedStyle(at);
    if (style.opacity === '0' || style.display === 'none' || style.visibility === 'hidden') return null;
    if (style.position === 'fixed') found.fixed = true;
    if (at === element || found.card) continue;
    if (isCard(at, style)) found.card = at;
    if (!found.across && scrolls(style.overflowX)) found.across = at;
    if (!found.down && scrolls(style.overflowY)) found.down = at;
  }
  return found;
}

/** How far `box` sticks out of `frame` on each side, in whole pixels over 1 px. */
function outside(box, frame, { across = true, down = true } = {}) {
  const sides = [];
  const over = (amount, side) => amount > 1 && sides.push(`${Math.round(amount)} px on the ${side}`);
  if (across) {
    over(frame.left - box.left, 'left');
    over(box.right - frame.right, 'right');
  }
  if (down) {
    over(frame.top - box.top, 'top');
    over(box.bottom - frame.bottom, 'bottom');
  }
  return sides.join(' and ');
}

/** The children of a grid of two or more columns: the page's columns. */
function gridColumns() {
  const columns = [];
  for (const grid of document.querySelectorAll('#root *')) {
    const style = getComputedStyle(grid);
    if (style.display !== 'grid' || style.gridTemplateColumns.split(' ').length < 2) continue;
    for (const child of grid.children) columns.push(child);
  }
  return columns;
}

function fitProblems() {
  const problems = [];
  const page = document.documentElement;
  if (page.scrollWidth > innerWidth + 1) problems.push(`the page scrolls sideways by ${page.scrollWidth - innerWidth} px`);
  const view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
  const columns = gridColumns();
  for (const column of columns) column.dataset.walkColumn = '1';
  const seen = new Set();
  for (const element of [...document.querySelectorAll(CHECKED), ...columns]) {
    if (seen.has(element) || !shown(element)) continue;
    seen.add(element);
    // Screen-reader-only text and the like.
    const box = element.getBoundingClientRect();
    if (box.width <= 2 || box.height <= 2) continue;
    const holder = holders(element);
    if (!holder) continue;
    // What lies beyond the edge of a frame that scrolls (a strip of days, a wide table) is
    // reached by scrolling that frame; the frame itself must lie inside its card.
    const scrolledAcross = holder.across && outside(box, holder.across.getBoundingClientRect(), { down: false }) !== '';
    const scrolledDown = holder.down && outside(box, holder.down.getBoundingClientRect(), { across: false }) !== '';
    const what = describe(element);
    const offWindow = outside(box, view, { across: !scrolledAcross, down: holder.fixed && !scrolledDown });
    if (offWindow) problems.push(`${what} lies outside the window by ${offWindow}`);
    if (holder.card) {
      const offCard = outside(box, holder.card.getBoundingClientRect(), { across: !scrolledAcross, down: !scrolledDown });
      if (offCard) problems.push(`${what} lies outside its ${describeCard(holder.card)} by ${offCard}`);
    }
  }
  for (const column of columns) delete column.dataset.walkColumn;
  return [...problems, ...squeezedColumns(), ...cutChoices()];
}

/** A choice shows what is chosen in it, not only its arrow. */
function cutChoices() {
  const problems = [];
  const ruler = document.createElement('canvas').getContext('2d');
  for (const select of document.querySelectorAll('select')) {
    const chosen = norm(select.selectedOptions[0]?.textContent);
    if (!chosen || !shown(select) || !holders(select)) continue;
    const style = getComputedStyle(select);
    ruler.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const needs = Math.ceil(ruler.measureText(style.textTransform === 'uppercase' ? chosen.toUpperCase() : chosen).width);
    const room = Math.floor(select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight));
    if (needs > room + 1) problems.push(`choice "${nameOf(select)}" has ${Math.max(room, 0)} px for its "${chosen}", which needs ${needs} px`);
  }
  return problems;
}

/** A table's columns each keep room for their heading: none squeezed to nothing. */
function squeezedColumns() {
  const problems = [];
  for (const row of document.querySelectorAll('thead tr')) {
    if (!shown(row)) continue;
    for (const head of row.querySelectorAll('th, [role="columnheader"]')) {
      const width = head.getBoundingClientRect().width;
      const needs = head.scrollWidth;
      if (width < 1 || needs > head.clientWidth + 1) {
        problems.push(`column "${nameOf(head)}" is squeezed to ${Math.round(width)} px; its heading needs ${needs} px`);
      }
    }
  }
  return problems;
}
