// A busy salon's records over a span of years, the same on every run of the same day: a fixed
// pseudo-random sequence, dates counted back from today (so that today's bookings exist).
import { execFileSync } from 'node:child_process';
import path from 'node:path';

export const PER_YEAR = { customers: 1400, appointments: 9000, bills: 11_800, whatsapp_log: 2000, expenses: 480, _audit: 150 };

const FIRST = ['Priya', 'Anjali', 'Neha', 'Pooja', 'Sneha', 'Kavita', 'Rahul', 'Amit', 'Vikram', 'Deepa', 'Zoya', 'Tanvi'];
const LAST = ['Sharma', 'Verma', 'Gupta', 'Iyer', 'Nair', 'Reddy', 'Khan', 'Singh', 'Patel', 'D’Souza', 'Pillai', 'Joshi'];
const STAFF = [
  ['Meera Nair', 'Senior Stylist', 32_000],
  ['Ritu Desai', 'Stylist', 24_000],
  ['Farhan Ali', 'Barber', 20_000],
  ['Sunita Rao', 'Beautician', 22_000],
  ['Kiran Bose', 'Makeup Artist', 28_000],
  ['Lata Menon', 'Nail Technician', 18_000],
];
// Name, category, minutes, price, and who usually does it (an index into STAFF).
const SERVICES = [
  ['Haircut', 'Hair', 30, 500, [0, 1]],
  ['Hair spa', 'Hair', 60, 1200, [0, 1]],
  ['Global colour', 'Hair', 120, 2400, [0, 1]],
  ['Keratin treatment', 'Hair', 150, 4500, [0]],
  ['Beard trim', 'Grooming', 15, 200, [2]],
  ['Men’s haircut', 'Grooming', 30, 350, [2]],
  ['Gold facial', 'Skin', 60, 1800.5, [3]],
  ['Clean-up', 'Skin', 45, 800, [3]],
  ['Threading', 'Skin', 10, 80, [3]],
  ['Manicure', 'Nails', 40, 600, [5]],
  ['Pedicure', 'Nails', 45, 700, [5]],
  ['Bridal makeup', 'Makeup', 180, 15_000, [4]],
];
const SLOTS = ['10:00 AM', '10:30 AM', '11:00 AM', '11:30 AM', '12:00 PM', '12:30 PM', '01:00 PM', '01:30 PM', '02:00 PM',
  '02:30 PM', '03:00 PM', '03:30 PM', '04:00 PM', '04:30 PM', '05:00 PM', '05:30 PM', '06:00 PM', '06:30 PM', '07:00 PM'];
const MESSAGE_TYPES = ['appointment-confirmation', 'bill', 'offer', 'promotional', 'appointment-cancellation'];
const MONTHLY_BILLS = [['Rent', 'Shop rent', 45_000], ['Electricity', 'Electricity bill', 6200], ['Water', 'Water bill', 900], ['Internet', 'Broadband', 1100]];
const SUPPLIES = [['Products', 'Hair colour tubes'], ['Products', 'Shampoo and conditioner'], ['Products', 'Facial kits'],
  ['Products', 'Wax and strips'], ['Maintenance', 'Chair repair'], ['Marketing', 'Flyers'], ['Equipment', 'Hair dryer'], ['Other', 'Tea and snacks']];

function random(seed) {
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  return { next, pick: (list) => list[Math.floor(next() * list.length)], int: (n) => Math.floor(next() * n) };
}

/** The local calendar day `back` days before today, as the app keys days (YYYY-MM-DD). */
function dayKey(today, back) {
  const at = new Date(today.getFullYear(), today.getMonth(), today.getDate() - back, 12);
  const pad = (n, width = 2) => String(n).padStart(width, '0');
  return `${pad(at.getFullYear(), 4)}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`;
}

/** The moment of `minutes` after 10:00 on the day `back` days before today, as an ISO text. */
function momentOf(today, back, minutes) {
  return new Date(today.getFullYear(), today.getMonth(), today.getDate() - back, 10, minutes).toISOString();
}

function staffRows(years, today) {
  return STAFF.map(([name, role, salary], i) => ({
    id: `staff-${1_600_000_000_000 + i}`, name, role, status: 'available', mobile: `98200${String(10_000 + i * 37).slice(0, 5)}`,
    salary, joiningDate: dayKey(today, years * 365 + 30 - i * 40),
  }));
}

function serviceRows() {
  return SERVICES.map(([name, category, durationMinutes, price], i) => ({
    id: `svc-${1_600_000_000_000 + i}`, name, category, durationMinutes, price, offerPrice: null, enabled: true,
  }));
}

/**
 * Every table of a salon open `years` years: customers joining through the span, about 25
 * bookings a day over nineteen slots and six staff (today's and the next two days' among them),
 * about 32 bills a day numbered per year, a few WhatsApp messages a day, the month's rent, bills,
 * salaries and supplies, and now and then a bill or expense edited or deleted (the activity log).
 */
export function salon(years, today = new Date()) {
  const r = random(11 * years);
  const spanDays = Math.round(years * 365);
  const staff = staffRows(years, today);
  const services = serviceRows();

  const customers = Array.from({ length: PER_YEAR.customers * years }, (_, i) => {
    const back = spanDays - Math.floor((i * spanDays) / (PER_YEAR.customers * years));
    return {
      id: `cust-${1_690_000_000_000 + i}`,
      name: `${FIRST[i % 12]} ${LAST[Math.floor(i / 12) % 12]}${i >= 144 ? ` ${Math.floor(i / 144)}` : ''}`,
      mobile: `9${String(800_000_000 + i * 7919).slice(0, 9)}`,
      ...(i % 3 ? { district: 'Pune', village: r.pick(['Wadi', 'Kothrud', 'Baner', 'Aundh']) } : {}),
      createdAt: momentOf(today, back, r.int(540)),
    };
  });
  // A customer who has joined by then, so no one books before they exist.
  const customerOn = (back) => customers[r.int(Math.max(1, Math.ceil(((spanDays - back + 1) / spanDays) * customers.length)))];

  const appointmentCount = PER_YEAR.appointments * years;
  const appointments = Array.from({ length: appointmentCount }, (_, i) => {
    // The newest three days are today and the next two: days count back from two days ahead.
    const back = Math.floor(((appointmentCount - 1 - i) * (spanDays + 3)) / appointmentCount) - 2;
    const c = customerOn(Math.max(back, 0));
    const [service, , durationMinutes, price, who] = r.pick(SERVICES);
    const status =
      back > 0 ? r.pick(['completed', 'completed', 'completed', 'completed', 'completed', 'completed', 'cancelled', 'no-show'])
        : back === 0 ? r.pick(['completed', 'confirmed', 'confirmed', 'pending', 'in-progress'])
          : r.pick(['confirmed', 'pending', 'pending']);
    return {
      id: `ap-${1_700_000_000_000 + i}`, clientName: c.name, mobile: c.mobile, service, stylist: STAFF[r.pick(who)][0],
      date: dayKey(today, back), time: r.pick(SLOTS), durationMinutes, price, status,
      paymentMethod: r.pick(['cash', 'upi', 'upi', 'card']), paymentStatus: status === 'completed' ? 'paid' : 'pending',
      ...(r.next() < 0.1 ? { source: 'online' } : {}),
    };
  });

  const billCount = PER_YEAR.bills * years;
  const runningByYear = new Map();
  const bills = Array.from({ length: billCount }, (_, i) => {
    const back = Math.floor(((billCount - 1 - i) * spanDays) / billCount);
    const date = dayKey(today, back);
    const year = date.slice(0, 4);
    const running = (runningByYear.get(year) ?? 0) + 1;
    runningByYear.set(year, running);
    const c = customerOn(back);
    const chosen = Array.from({ length: 1 + (r.next() < 0.35 ? 1 : 0) + (r.next() < 0.1 ? 1 : 0) }, () => r.int(SERVICES.length));
    const items = chosen.map((s) => ({ serviceId: services[s].id, serviceName: SERVICES[s][0], price: SERVICES[s][3] }));
    const subtotal = items.reduce((sum, item) => sum + item.price, 0);
    const discount = r.next() < 0.15 ? Math.round(subtotal * 0.1) : 0;
    const tax = Math.round((subtotal - discount) * 18) / 100;
    const totalAmount = Math.round((subtotal - discount + tax) * 100) / 100;
    const paymentStatus = back > 30 ? r.pick(['paid', 'paid', 'paid', 'paid', 'paid', 'partial']) : r.pick(['paid', 'paid', 'paid', 'pending', 'partial']);
    const amountPaid = paymentStatus === 'paid' ? totalAmount : paymentStatus === 'partial' ? Math.round(totalAmount / 2) : 0;
    return {
      id: `bill-${1_700_000_000_000 + i}`, billNumber: `VL-${year}-${String(running).padStart(5, '0')}`, customerName: c.name,
      mobile: c.mobile, staffName: STAFF[r.pick(SERVICES[chosen[0]][4])][0],
      items, subtotal, discount, tax, totalAmount, date, paymentMethod: r.pick(['cash', 'upi', 'upi', 'card']), paymentStatus, amountPaid,
      whatsappSent: r.next() < 0.25,
    };
  });

  const messageCount = PER_YEAR.whatsapp_log * years;
  const whatsapp_log = Array.from({ length: messageCount }, (_, i) => {
    const back = Math.floor(((messageCount - 1 - i) * spanDays) / messageCount);
    const c = customerOn(back);
    const failed = r.next() < 0.1;
    const at = momentOf(today, back, Math.floor((i % 6) * 90 + r.int(60)));
    return {
      id: `wa-${Date.parse(at)}-${i}`, customerName: c.name, mobile: c.mobile, type: r.pick(MESSAGE_TYPES),
      message: `Hi ${c.name}, your appointment at Lunessa is confirmed for tomorrow at ${r.pick(SLOTS)}.`,
      date: at, status: failed ? 'failed' : 'sent',
      statusDetail: failed ? 'Enter a valid mobile number first.' : 'Opened WhatsApp with the message ready — tap Send in the chat.',
    };
  });

  // Month by month: rent and the utility bills on the 1st, salaries on the 5th, supplies through the month.
  const expenses = [];
  for (let month = Math.round(years * 12) - 1; month >= 0; month -= 1) {
    const first = Math.round((month * 365) / 12) + 1;
    const add = (back, category, details, amount, paidBy = 'Asha Rao') => {
      if (back < 0) return;
      expenses.push({ id: `exp-${1_650_000_000_000 + expenses.length}`, amount, date: dayKey(today, back), category, details, paidBy });
    };
    for (const [category, details, amount] of MONTHLY_BILLS) add(first, category, details, amount);
    for (const [name, , salary] of STAFF) add(first - 4, 'Salary', `Salary: ${name}`, salary);
    for (let n = 0; n < PER_YEAR.expenses / 12 - MONTHLY_BILLS.length - STAFF.length; n += 1) {
      const [category, details] = r.pick(SUPPLIES);
      add(first - 1 - r.int(29), category, details, 200 + r.int(60) * 50, r.pick(['Asha Rao', 'Meera Nair']));
    }
  }
  expenses.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));

  // Edits and deletes as the core records them: the record before the change, who, when.
  const auditCount = PER_YEAR._audit * years;
  const _audit = Array.from({ length: auditCount }, (_, i) => {
    const back = Math.floor(((auditCount - 1 - i) * spanDays) / auditCount);
    const at = momentOf(today, back, 300 + r.int(200));
    const onBill = r.next() < 0.75;
    const action = r.next() < 0.6 ? 'update' : 'delete';
    const before = onBill ? { ...bills[Math.min(billCount - 1, Math.floor(((spanDays - back) / spanDays) * billCount))] } : { ...expenses[r.int(expenses.length)] };
    const recordId = action === 'delete' ? `${onBill ? 'bill' : 'exp'}-gone-${i}` : before.id;
    delete before.id;
    return {
      id: `audit-${at}-${String(i + 1).padStart(6, '0')}-bench${String(i % 10)}`, table: onBill ? 'bills' : 'expenses', recordId, action, at,
      by: { userId: 'asha', name: 'Asha Rao', role: 'owner' }, before,
    };
  });

  return { staff, services, customers, appointments, bills, whatsapp_log, expenses, _audit };
}

/** What a look at the seeded tables should find: counts, today's and the coming bookings, the bills' span. */
export function describeSalon(tables, today) {
  const todayKey = dayKey(today, 0);
  const days = tables.bills.map((bill) => bill.date);
  return {
    counts: Object.fromEntries(Object.entries(tables).map(([table, rows]) => [table, rows.length])),
    bookingsToday: tables.appointments.filter((row) => row.date === todayKey).length,
    bookingsAhead: tables.appointments.filter((row) => row.date > todayKey).length,
    billsToday: tables.bills.filter((row) => row.date === todayKey).length,
    billDays: [days[0], days[days.length - 1]],
  };
}

// Written straight into the store: through the API a year takes minutes. Each record keeps the
// moment it was made as createdAt, which orders a table's rows as the store lists them.
export function fill(dataDir, tables) {
  const quote = (text) => `'${String(text).replaceAll("'", "''")}'`;
  const lines = ['BEGIN;'];
  // No record was made later than now: a bill dated later today was made before this moment.
  const lastMoment = new Date(Date.now() - 60_000).toISOString();
  for (const [table, list] of Object.entries(tables)) {
    list.forEach(({ id, ...data }, i) => {
      const dated = data.at ?? data.createdAt ?? (data.date?.length > 10 ? data.date : `${data.date ?? '2020-01-01'}T09:00:00.000Z`);
      const made = dated > lastMoment ? lastMoment : dated;
      const stamp = `${made.slice(0, 19)}.${String(i % 1000).padStart(3, '0')}Z`;
      lines.push(`INSERT INTO records (table_name, id, data, createdAt, updatedAt) VALUES (${quote(table)}, ${quote(id)}, ${quote(JSON.stringify(data))}, ${quote(stamp)}, ${quote(stamp)});`);
    });
  }
  lines.push('COMMIT;');
  execFileSync('sqlite3', [path.join(dataDir, 'velmora.db')], { input: lines.join('\n'), maxBuffer: 1 << 30 });
}
