// A salon of a few years for holding the core's figures to the page's: the same rows on every run
// (a fixed pseudo-random sequence over fixed dates), shaped as the page writes them, with the
// rows older data and hand edits leave behind sprinkled through, and a set of odd rows on each
// of the days the figures are asked for.
import { execFileSync } from 'node:child_process';
import path from 'node:path';

export const FIRST_DAY = '2022-11-20';
export const LAST_DAY = '2026-02-10';

/** The days the Dashboard is asked about; each carries the odd rows of `oddRowsOn`. */
export const ODD_DAYS = ['2024-07-17', '2025-03-01', '2023-05-03', '2025-01-01', '2024-03-01', LAST_DAY];

const DAY_MS = 86_400_000;
const keyOf = (ms) => new Date(ms).toISOString().slice(0, 10);
/** The key `days` calendar days after `key`, counted without any time zone. */
export const addDays = (key, days) => keyOf(Date.parse(`${key}T00:00:00Z`) + days * DAY_MS);

function random(seed) {
  let state = seed >>> 0;
  // mulberry32
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
  const pick = (list) => list[Math.floor(next() * list.length)];
  return { next, pick, int: (n) => Math.floor(next() * n) };
}

// Ritu married in June 2024 and the staff list took her new name; Farhan left at the end of 2023
// and his row was removed; Arjun joined in 2024. Bookings keep the name written at the time.
const STAFF = [
  { id: 'staff-1667000000001', name: 'Meera Nair', role: 'Senior Stylist', status: 'available', mobile: '9820010001', salary: 32_000, joiningDate: '2021-04-01' },
  { id: 'staff-1667000000002', name: 'Ritu Kapoor', role: 'Stylist', status: 'busy', mobile: '9820010002', salary: 24_000, joiningDate: '2021-09-15' },
  { id: 'staff-1667000000003', name: 'Sunita Rao', role: 'Beautician', status: 'available', mobile: '', salary: 22_000, joiningDate: '2022-01-10' },
  { id: 'staff-1667000000004', name: 'Kiran Bose', role: 'Makeup Artist', status: 'leave', joiningDate: '2022-06-01' },
  { id: 'staff-1667000000005', name: 'Lata Menon', role: 'Nail Technician', status: 'inactive', salary: 18_000 },
  { id: 'staff-1704067200000', name: 'Arjun Das', role: 'Barber', status: 'available', mobile: '9820010006', salary: 20_000, joiningDate: '2024-01-01' },
];
const RENAMED = { from: 'Ritu Desai', to: 'Ritu Kapoor', on: '2024-06-01' };
const REMOVED = { name: 'Farhan Ali', until: '2023-12-31' };
const JOINED = { name: 'Arjun Das', on: '2024-01-01' };

const SERVICES = [
  ['Haircut', 30, 500], ['Hair spa', 60, 1200], ['Global colour', 120, 2400], ['Keratin treatment', 150, 4500],
  ['Beard trim', 15, 200], ['Gold facial', 60, 1800.5], ['Threading', 10, 80], ['Manicure', 40, 600.25], ['Bridal makeup', 180, 15_000],
];
const SLOTS = ['10:00 AM', '10:30 AM', '11:00 AM', '12:00 PM', '01:30 PM', '03:00 PM', '04:30 PM', '06:00 PM', '07:00 PM'];
const METHODS = ['cash', 'upi', 'upi', 'card'];
const NAMES = ['Priya Sharma', 'Anjali Verma', 'Neha Gupta', 'Pooja Iyer', 'Sneha Nair', 'Kavita Reddy', 'Rahul Khan', 'Amit Singh', 'Zoya Patel', 'Tanvi Joshi'];
const CUSTOMERS = Array.from({ length: 240 }, (_, i) => ({
  name: `${NAMES[i % NAMES.length]}${i >= NAMES.length ? ` ${Math.floor(i / NAMES.length)}` : ''}`,
  mobile: `9${String(700_000_000 + i * 104_729)}`,
}));

// Past days mostly done; the rest every status the page knows, and some it does not.
const STATUSES = [
  ...Array(55).fill('completed'), ...Array(9).fill('cancelled'), ...Array(6).fill('no-show'), ...Array(8).fill('pending'),
  ...Array(8).fill('confirmed'), ...Array(4).fill('in-progress'), 'done', 'done', 'Cancelled', undefined, undefined, '',
];

/**
 * Numbers as older rows hold them: text the page reads as the number, text it reads as nothing,
 * and missing. `read` is what the page's decoder makes of each (0 when absent).
 */
export const TEXT_NUMBERS = [
  { stored: '450', read: 450 },
  { stored: ' 1200.50 ', read: 1200.5 },
  { stored: '-40', read: -40 },
  { stored: '\t75\n', read: 75 },
  { stored: '\u00a0300', read: 300 },
  { stored: 'abc', read: 0 },
  { stored: '1e3', read: 0 },
  { stored: '+5', read: 0 },
  { stored: '.5', read: 0 },
  { stored: '12.', read: 0 },
  { stored: '1,200', read: 0 },
  { stored: '', read: 0 },
  { stored: true, read: 0 },
  { stored: null, read: 0 },
  { stored: [250], read: 0 },
];

function withVariants(r) {
  /** A stored amount: mostly the number, now and then text or missing. */
  const amount = (value) => {
    const roll = r.next();
    if (roll < 0.02) return String(value);
    if (roll < 0.03) return ` ${value.toFixed(2)} `;
    if (roll < 0.035) return 'abc';
    if (roll < 0.04) return undefined;
    return value;
  };
  /** A stored mobile: mostly as entered, now and then empty, missing, spaced or a number. */
  const mobile = (value) => {
    const roll = r.next();
    if (roll < 0.02) return '';
    if (roll < 0.03) return undefined;
    if (roll < 0.045) return `${value.slice(0, 5)} ${value.slice(5)}`;
    if (roll < 0.05) return ' ';
    if (roll < 0.055) return Number(value);
    return value;
  };
  return { amount, mobile };
}

function stylistOn(r, day) {
  const roll = r.next();
  if (roll < 0.06) return 'Any';
  if (roll < 0.07) return 'Meera Nair ';
  if (roll < 0.075) return undefined;
  const names = ['Meera Nair', RENAMED.to, 'Sunita Rao', 'Kiran Bose', 'Lata Menon'];
  if (day <= REMOVED.until) names.push(REMOVED.name);
  if (day >= JOINED.on) names.push(JOINED.name);
  const name = r.pick(names);
  return name === RENAMED.to && day < RENAMED.on ? RENAMED.from : name;
}

/** Drops the fields left undefined, as JSON would. */
const stored = (data) => JSON.parse(JSON.stringify(data));

function appointmentOn(r, v, day, fields = {}) {
  const customer = r.pick(CUSTOMERS);
  const [service, durationMinutes, price] = r.pick(SERVICES);
  const status = r.pick(STATUSES);
  return stored({
    clientName: customer.name, mobile: v.mobile(customer.mobile), service, stylist: stylistOn(r, day), date: day,
    time: r.pick(SLOTS), durationMinutes, price: v.amount(price), status,
    ...(r.next() < 0.15 ? { source: 'online' } : { paymentMethod: r.pick(METHODS), paymentStatus: status === 'completed' ? 'paid' : 'pending' }),
    ...fields,
  });
}

// A bill's date: mostly the day's key; often the moment it was made, in UTC, as older bills kept
// it; now and then a moment late in the evening UTC (past midnight here), or with an offset.
function billDate(r, day) {
  const roll = r.next();
  const two = (n) => String(n).padStart(2, '0');
  if (roll < 0.6) return day;
  if (roll < 0.85) return `${day}T${two(4 + r.int(12))}:${two(r.int(60))}:00.000Z`;
  if (roll < 0.93) return `${day}T${two(19 + r.int(5))}:${two(r.int(60))}:${two(r.int(60))}.${String(r.int(1000)).padStart(3, '0')}Z`;
  if (roll < 0.99) return `${day}T${two(10 + r.int(10))}:30:00+05:30`;
  return undefined;
}

function billOn(r, v, day, n, fields = {}) {
  const customer = r.pick(CUSTOMERS);
  const chosen = Array.from({ length: 1 + (r.next() < 0.35 ? 1 : 0) }, () => r.pick(SERVICES));
  const items = chosen.map(([serviceName, , price], i) => ({ serviceId: `svc-${1_600_000_000_000 + i}`, serviceName, price }));
  const subtotal = items.reduce((sum, item) => sum + item.price, 0);
  const discount = r.next() < 0.15 ? Math.round(subtotal * 0.1) : 0;
  const tax = r.next() < 0.5 ? Math.round((subtotal - discount) * 18) / 100 : 0;
  const totalAmount = Math.round((subtotal - discount + tax) * 100) / 100;
  const paymentStatus = r.pick(['paid', 'paid', 'paid', 'paid', 'pending', 'partial']);
  const amountPaid = paymentStatus === 'paid' ? totalAmount : paymentStatus === 'partial' ? Math.round(totalAmount / 2) : 0;
  return stored({
    billNumber: `VL-${day.slice(0, 4)}-${String(n).padStart(5, '0')}`, customerName: customer.name, mobile: v.mobile(customer.mobile),
    staffName: stylistOn(r, day), items, subtotal, discount: v.amount(discount), tax, totalAmount: v.amount(totalAmount),
    date: billDate(r, day), paymentMethod: r.pick(METHODS), paymentStatus, amountPaid: v.amount(amountPaid), whatsappSent: r.next() < 0.2,
    ...fields,
  });
}

function expenseOn(r, v, day, category, details, amount) {
  const roll = r.next();
  // Some were kept as a moment: the morning here, which in UTC is still the evening before.
  const date = roll < 0.05 ? `${day}T05:30:00.000Z` : roll < 0.08 ? `${addDays(day, -1)}T20:00:00.000Z` : day;
  return stored({ amount: v.amount(amount), date, category, details, paidBy: r.pick(['Asha Rao', 'Meera Nair', undefined]) });
}

/**
 * The rows that catch a figure worked out wrong on `day`: every status, bookings ahead, amounts
 * kept as text, bills and expenses dated by moment on either side of midnight, and rows the
 * page cannot read (an id that is no text, data that is no object).
 */
function oddRowsOn(day, r, v) {
  const appointment = (fields) => appointmentOn(r, v, day, { mobile: r.pick(CUSTOMERS).mobile, ...fields });
  const appointments = [
    ...['completed', 'cancelled', 'no-show', 'pending', 'confirmed', 'in-progress', 'done', 'Cancelled', '', 7].map((status, i) =>
      appointment({ status, price: 5000 + i * 10 }),
    ),
    appointment({ status: undefined, price: 333 }),
    appointment({ status: 'cancelled', price: '2500' }),
    ...TEXT_NUMBERS.map(({ stored: price }) => appointment({ status: 'completed', price })),
    appointment({ stylist: 'Any', mobile: '' }),
    appointment({ stylist: 'Meera Nair ', mobile: ' ' }),
    appointment({ stylist: undefined, mobile: '98765 43210' }),
    appointment({ stylist: 'Ritu Desai', mobile: '9876543210' }),
    appointment({ stylist: 'Sunita Rao', mobile: 9_876_543_211 }),
    appointment({ stylist: 7, price: 4242 }),
    // A district older bookings kept, and an empty village, on customers of their own.
    appointment({ clientName: 'Farah Ali', mobile: '9811100003', district: 'Nashik', village: '' }),
    appointment({ clientName: ' farah ali', mobile: '9811100003', village: 'Deolali', date: '' }),
    // Older bookings kept a moment; an appointment's day is its date as stored, never cut.
    appointment({ date: `${day}T10:30:00.000Z`, status: 'completed', price: 1313 }),
    appointment({ date: undefined, status: 'completed', price: 900 }),
    appointment({ date: 20_240_717, status: 'confirmed', price: 901 }),
    appointmentOn(r, v, addDays(day, 1), { status: 'pending', price: 1111 }),
    appointmentOn(r, v, addDays(day, 1), { status: 'confirmed', price: 1112 }),
    appointmentOn(r, v, addDays(day, 31), { status: 'confirmed', price: 3131 }),
  ];
  const bill = (fields) => billOn(r, v, day, 90_000 + r.int(9000), { date: day, ...fields });
  const bills = [
    bill({ date: `${day}T19:45:00.000Z`, totalAmount: 4100 }),
    bill({ date: `${addDays(day, -1)}T21:00:00.000Z`, totalAmount: 4200 }),
    bill({ date: `${day}T00:10:00+05:30`, totalAmount: 4300 }),
    bill({ date: `${addDays(day, 1)}T00:05:00.000Z`, totalAmount: 4400, paymentStatus: 'pending', amountPaid: 0 }),
    bill({ totalAmount: ' 1200.50 ', amountPaid: '600', discount: '50' }),
    bill({ totalAmount: 'abc', amountPaid: 100 }),
    bill({ totalAmount: 2000, amountPaid: undefined, discount: undefined }),
    bill({ totalAmount: 1500.75, amountPaid: 2000, mobile: '9876543210' }),
    bill({ date: 20_240_717, totalAmount: 4500 }),
    bill({ date: day.replaceAll('-', '/'), totalAmount: 4600 }),
    // Its first ten UTF-16 units end in half of the emoji's pair.
    bill({ date: `${day.slice(0, 9)}\u{1F600}${day.slice(9)}`, totalAmount: 4700 }),
    // Payment words the page reads as another, and amounts whose paise round on their decimals.
    bill({ paymentStatus: 'settled', paymentMethod: 'cheque', totalAmount: 2.675, amountPaid: 1.005 }),
    bill({ paymentStatus: 'refunded', paymentMethod: undefined, totalAmount: 0.1, amountPaid: -2.675 }),
    bill({ paymentStatus: 'Paid', paymentMethod: 'UPI', totalAmount: 1e-7, amountPaid: '0.125' }),
    bill({ paymentStatus: 'partial', totalAmount: 99.995, amountPaid: 0.005 }),
    // Numbers no running number is read from.
    bill({ billNumber: `VL-${day.slice(0, 4)}-0000000001` }),
    bill({ billNumber: 20_240_717 }),
    bill({ billNumber: `VL-${day.slice(0, 4)}-12a` }),
    // Staff names no work is counted under, and one that is no text.
    bill({ staffName: '' }),
    bill({ staffName: 42 }),
    // Customers met first or only on a bill.
    bill({ customerName: 'FARAH ALI', mobile: '9811100003', date: '' }),
    bill({ customerName: 'Bill Only', mobile: '' }),
  ];
  const expense = (fields) => ({ category: 'Products', details: 'Towels', paidBy: 'Asha Rao', date: day, ...fields });
  const expenses = [
    expense({ amount: 1500 }),
    expense({ amount: 700, date: `${day}T09:00:00.000Z` }),
    expense({ amount: 710, date: `${addDays(day, -1)}T20:30:00.000Z` }),
    expense({}),
    expense({ amount: '450' }),
    expense({ amount: 'abc' }),
    expense({ amount: 12.345 }),
    expense({ amount: 600, date: undefined }),
    expense({ amount: 800, date: addDays(day, 1) }),
    expense({ amount: 900, category: undefined }),
    expense({ amount: 901, category: 7 }),
  ];
  // Damaged rows. The store keeps a record's id apart from its data: data that is no object
  // reaches the page as the id alone, every field at its fallback; an id named in the data takes
  // the row's place, and one that is no text makes the page leave the row out.
  const damaged = {
    appointments: [
      { id: 42, clientName: 'No id', mobile: '9000000042', stylist: 'Meera Nair', date: day, price: 9999, status: 'completed' },
      [1, 2],
      'text',
      null,
    ],
    bills: [{ id: null, totalAmount: 8888, amountPaid: 8888, date: day, mobile: '9000000043' }, 'bill', 17],
    expenses: [{ id: 7, amount: 777, date: day }, [777]],
  };
  return { appointments, bills, expenses, damaged };
}

const LOG_TYPES = ['appointment-confirmation', 'appointment-reminder', 'bill', 'offer', 'promotional', 'sms'];

/**
 * The WhatsApp log as [id, stored data, createdAt], written in no particular order: the log is
 * listed in record order, createdAt and then id. An offer broadcast logs many entries in one
 * millisecond, which their ids' text then orders ("-10" before "-2"); the odd days add entries
 * of one moment whose ids order one way by UTF-8 and the other by UTF-16, and entries older
 * lists left behind.
 */
function logEntries() {
  const r = random(20_260_210);
  const entries = [];
  const taken = new Set();
  // As the page names an entry: its millisecond, and a count after it for the next ones of it.
  const idOf = (ms) => {
    let id = `wa-${ms}`;
    for (let n = 1; taken.has(id); n += 1) id = `wa-${ms}-${n}`;
    taken.add(id);
    return id;
  };
  const log = (ms, id, fields) => {
    const at = new Date(ms).toISOString();
    const customer = r.pick(CUSTOMERS);
    const sent = r.next() < 0.85;
    entries.push([id, {
      customerName: customer.name, mobile: customer.mobile, type: r.pick(LOG_TYPES), message: `Hello ${customer.name}`, date: at,
      status: sent ? 'sent' : 'failed', statusDetail: sent ? 'Opened WhatsApp with the message ready — tap Send in the chat.' : 'Enter a valid mobile number first.',
      ...fields,
    }, at]);
  };
  let n = 0;
  for (let day = FIRST_DAY; day <= LAST_DAY; day = addDays(day, 1)) {
    const start = Date.parse(`${day}T04:30:00.000Z`);
    for (let i = r.int(3); i > 0; i -= 1) {
      const ms = start + r.int(12 * 3600) * 1000;
      log(ms, idOf(ms), {});
    }
    if ((n += 1) % 90 === 0) {
      const ms = start + 3600_000 + 1;
      for (let i = 0; i < 12; i += 1) log(ms, idOf(ms), { type: 'offer' });
    }
  }
  for (const day of ODD_DAYS) {
    const ms = Date.parse(`${day}T06:00:00.000Z`) + 2;
    for (const mark of ['\u{1F600}', '\uFF5E', '\u20AC', 'z']) log(ms, `wa-${ms}-${mark}`, {});
    log(ms + 1, idOf(ms + 1), { status: 'queued', type: 7, customerName: null });
    entries.push([idOf(ms + 2), [1, 2], new Date(ms + 2).toISOString()]);
  }
  return entries.reverse();
}

/** Every table of the salon as [id, stored data] pairs in the order they were made; the log's with their createdAt. */
export function salonTables() {
  const r = random(20_240_717);
  const v = withVariants(r);
  const tables = { staff: [], customers: [], appointments: [], bills: [], expenses: [], whatsapp_log: logEntries() };
  const add = (table, prefix, data) => tables[table].push([`${prefix}-${1_660_000_000_000 + tables[table].length}`, data]);

  tables.staff = STAFF.map(({ id, ...data }) => [id, data]);
  // A staff row that is no object reads as a member without a name; one whose data names a
  // number for its id is left out.
  tables.staff.push(['staff-1667000000009', []], ['staff-1667000000010', { id: 9, name: 'Ghost', role: 'Stylist', status: 'available' }]);

  // Records of most customers, some kept twice (the later one's values hold), some written with
  // other spacing or case, which folds to the same customer.
  const made = new Date(Date.UTC(2022, 10, 1)).toISOString();
  CUSTOMERS.forEach((customer, i) => {
    if (i % 5 === 4) return;
    const name = i % 7 === 3 ? ` ${customer.name.toUpperCase()} ` : customer.name;
    const place = i % 3 === 0 ? { district: 'Pune', village: r.pick(['Wadi', 'Kothrud', '']) } : {};
    add('customers', 'cust', { name, mobile: customer.mobile, ...place, createdAt: made });
    if (i % 11 === 0) add('customers', 'cust', { name: customer.name.toLowerCase(), mobile: customer.mobile, village: 'Baner', createdAt: made });
  });
  add('customers', 'cust', { name: 'Ünal Kaya', mobile: '9811100001', createdAt: made });
  add('customers', 'cust', { name: 'ünal kaya', mobile: '9811100002', district: 7, createdAt: made });
  add('customers', 'cust', { name: 'Walk-in', mobile: '', createdAt: made });
  // Names the locale's order and the search's lower-casing treat apart from plain ASCII.
  [
    'Émile Roy', 'emile roy', 'Emile Roy', 'Eve Dsouza', 'Zoë Das', 'Zoe Das', 'Ölund', "O'Brien", '  asha', 'ASHA',
    'आशा देवी', 'अमित', 'ΟΔΥΣΣΕΑΣ', 'Οδυσσέας', '10 Jain', 'ǅemal', 'Ærø Lund',
  ].forEach((name, i) => add('customers', 'cust', { name, mobile: `98122${String(i).padStart(5, '0')}`, createdAt: made }));
  add('customers', 'cust-damaged', 'customer');

  let billNumber = 0;
  for (let day = FIRST_DAY; day <= LAST_DAY; day = addDays(day, 1)) {
    if (day.endsWith('-01-01')) billNumber = 0;
    for (let i = 2 + r.int(3); i > 0; i -= 1) add('appointments', 'ap', appointmentOn(r, v, day));
    // Walk-ins billed without a booking; most bookings go unbilled here.
    for (let i = 1 + r.int(3); i > 0; i -= 1) add('bills', 'bill', billOn(r, v, day, (billNumber += 1)));
    const date = day.slice(8);
    if (date === '01') {
      add('expenses', 'exp', expenseOn(r, v, day, 'Rent', 'Shop rent', 45_000));
      add('expenses', 'exp', expenseOn(r, v, day, 'Electricity', 'Electricity bill', 6200 + r.int(900)));
    }
    if (date === '05') for (const { name, salary } of STAFF) if (salary) add('expenses', 'exp', expenseOn(r, v, day, 'Salary', `Salary: ${name}`, salary));
    if (r.next() < 0.2) add('expenses', 'exp', expenseOn(r, v, day, 'Products', r.pick(['Hair colour tubes', 'Facial kits', 'Wax']), 200 + r.int(60) * 50));
  }
  // Bookings made ahead of the last day, as the days after it would have them.
  for (let day = addDays(LAST_DAY, 1); day <= addDays(LAST_DAY, 45); day = addDays(day, 1 + r.int(4))) {
    add('appointments', 'ap', appointmentOn(r, v, day, { status: r.pick(['pending', 'confirmed', 'confirmed']) }));
  }

  for (const day of ODD_DAYS) {
    const odd = oddRowsOn(day, r, v);
    for (const table of ['appointments', 'bills', 'expenses']) {
      const prefix = { appointments: 'ap', bills: 'bill', expenses: 'exp' }[table];
      for (const data of odd[table]) add(table, prefix, data);
      for (const data of odd.damaged[table]) add(table, `${prefix}-damaged`, data);
    }
  }
  return tables;
}

/** Writes the tables straight into the store of a data folder whose server is stopped. */
export function fillStore(dataDir, tables) {
  const quote = (text) => `'${String(text).replaceAll("'", "''")}'`;
  const lines = ['BEGIN;'];
  let made = Date.UTC(2022, 10, 20);
  for (const [table, rows] of Object.entries(tables)) {
    for (const [id, data, createdAt] of rows) {
      const stamp = createdAt ?? new Date((made += 1000)).toISOString();
      lines.push(
        `INSERT INTO records (table_name, id, data, createdAt, updatedAt) VALUES (${quote(table)}, ${quote(id)}, ${quote(JSON.stringify(data))}, ${quote(stamp)}, ${quote(stamp)});`,
      );
    }
  }
  lines.push('COMMIT;');
  try {
    execFileSync('sqlite3', [path.join(dataDir, 'velmora.db')], { input: lines.join('\n'), maxBuffer: 1 << 28 });
  } catch (error) {
    throw new Error(`could not write the salon into the store with sqlite3: ${error.message}`);
  }
}
