// The Dashboard's, the Reports page's, the Payments page's and the Staff page's figures, the Dashboard's confirmation
// list, the past bills, the expenses, the customer list, the WhatsApp log and the Offers page's last visits as the core answers them, held to what the page works out from the rows themselves, over a salon of a few
// years written straight into the store of a velmora-server of its own. The page's code is bundled from app/ and run here, in a
// time zone ahead of UTC, so that a day worked out in UTC shows.
process.env.TZ = 'Asia/Kolkata';

import assert from 'node:assert/strict';
import { access, constants, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { isDeepStrictEqual } from 'node:util';
import { loadPageFigures } from './figures-page.mjs';
import { ODD_DAYS, addDays, fillStore, salonTables } from './figures-salon.mjs';
import { apiClient, serverPath, setUpSalon, startServer } from './support.mjs';

const OWNER = { userId: 'asha', password: 'Lunessa-2026' };

// The days the Dashboard is read on: the days that hold the odd rows (a plain day, the 1st and
// 3rd of a month, the 1st of January, the day after a leap day, the last day seeded) and a day
// long before the salon opened.
const TODAYS = [...ODD_DAYS, '2021-06-15'];

// A fixed period ends at this moment, a custom range at the local midnight of its last day.
const RANGES = [
  { name: 'one day', first: '2024-07-17', last: '2024-07-17' },
  { name: 'today, up to now', first: '2025-01-01', last: '2025-01-01', endsNow: true },
  { name: 'this week, across a month end', first: '2025-02-23', last: '2025-03-01', endsNow: true },
  { name: 'a week across the year end', first: '2024-12-29', last: '2025-01-04' },
  { name: 'a leap February', first: '2024-02-01', last: '2024-02-29' },
  { name: 'this month, on its 3rd', first: '2023-05-01', last: '2023-05-03', endsNow: true },
  { name: '92 days, still a point a day', first: '2024-06-01', last: addDays('2024-06-01', 91) },
  { name: '100 days, a point a week', first: '2024-06-01', last: addDays('2024-06-01', 99) },
  { name: '731 days, still a point a week', first: '2023-03-01', last: '2025-02-28' },
  { name: 'two years and a fortnight, a point a month', first: '2022-12-15', last: '2024-12-31' },
  { name: 'the whole span, bookings ahead included', first: '2022-11-01', last: '2026-03-31' },
  { name: 'an end before its start', first: '2024-07-20', last: '2024-07-10' },
  { name: 'a range with no rows', first: '2019-01-01', last: '2019-03-31' },
];

const partsOf = (key) => key.split('-').map(Number);
const localMidnight = (key) => {
  const [year, month, day] = partsOf(key);
  return new Date(year, month - 1, day);
};
const localNoon = (key) => {
  const [year, month, day] = partsOf(key);
  return new Date(year, month - 1, day, 12);
};

// As the providers read a table: rows without a text id are dropped, then each row is decoded
// and a row decoding to null is left out.
async function readTable(api, table, decode) {
  const { rows } = await api.send('GET', `/api/data/${table}`);
  assert.ok(Array.isArray(rows), `GET /api/data/${table} answers rows`);
  const isRow = (row) => typeof row === 'object' && row !== null && typeof row.id === 'string';
  return rows.filter(isRow).map(decode).filter((row) => row !== null);
}

/** Series points as drawn: every field exact but the value, which may differ by summing order. */
function assertSameSeries(actual, expected, what) {
  const drawn = (series) => series.map(({ value, ...rest }) => rest);
  assert.deepEqual(drawn(actual), drawn(expected), `${what}: the points`);
  expected.forEach((point, i) => {
    const value = actual[i].value;
    assert.ok(Math.abs(value - point.value) <= 1e-6, `${what}: ${point.title ?? point.label} (${point.date}) is ${value}, the page sums ${point.value}`);
  });
}

async function salonServer(work) {
  await access(serverPath, constants.X_OK).catch(() => {
    throw new Error(`velmora-server is missing at ${serverPath}; build it or set VELMORA_SERVER`);
  });
  const dataDir = path.join(work, 'data');
  const first = await startServer(dataDir);
  try {
    await setUpSalon(apiClient(first.url), { salonName: 'Lunessa', ownerName: 'Asha Rao', phone: '', ...OWNER });
  } finally {
    await first.stop();
  }
  const tables = salonTables();
  fillStore(dataDir, tables);
  const server = await startServer(dataDir);
  const api = apiClient(server.url);
  try {
    await api.send('POST', '/api/auth/login', { ...OWNER, remember: true });
  } catch (error) {
    await server.stop();
    throw error;
  }
  return { server, api, tables };
}

const readLists = async (api, page) => ({
  customers: await readTable(api, 'customers', page.decodeCustomer),
  appointments: await readTable(api, 'appointments', page.decodeAppointment),
  bills: await readTable(api, 'bills', page.decodeBill),
  staff: await readTable(api, 'staff', page.decodeStaffMember),
  expenses: await readTable(api, 'expenses', page.decodeExpense),
});

async function assertDashboardAgrees(page, api, lists, today) {
  const raw = await api.send('GET', `/api/figures/dashboard?today=${today}`);
  const answer = page.decodeDashboardAnswer(raw);
  assert.ok(answer, `the core's answer has the Dashboard's shape: ${JSON.stringify(raw).slice(0, 400)}`);
  assert.equal(answer.today, today);
  const fromCore = page.dashboardFiguresFromAnswer(answer, lists.staff);
  const fromRows = page.dashboardFigures(lists, localNoon(today));
  const kpi = ({ id, label, value }) => ({ id, label, value });
  assert.deepEqual(fromCore.kpis.map(kpi), fromRows.kpis.map(kpi), 'key figures');
  assertSameSeries(fromCore.series, fromRows.series, 'fourteen days');
  assert.deepEqual(fromCore.staffRows, fromRows.staffRows, 'staff performance');
}

async function assertReportAgrees(page, api, lists, range) {
  const { formatRupees } = page;
  const start = localMidnight(range.first);
  const end = range.endsNow ? localNoon(range.last) : localMidnight(range.last);
  const raw = await api.send('GET', `/api/figures/revenue?from=${range.first}&to=${range.last}`);
  const answer = page.decodeRevenueAnswer(raw);
  assert.ok(answer, `the core's answer has the report's shape: ${JSON.stringify(raw).slice(0, 400)}`);
  const fromCore = page.revenueReportFromAnswer(answer, start, end);
  const fromRows = page.buildRevenueReport(lists.appointments, lists.bills, lists.expenses, start, end);
  // The cards as the page writes them.
  const cards = (report) => ({
    totalRevenue: formatRupees(report.totalRevenue),
    totalExpenses: formatRupees(report.totalExpenses),
    netRevenue: formatRupees(report.totalRevenue - report.totalExpenses),
    billCount: report.billCount,
    avgBill: formatRupees(Math.floor(report.avgBill + 0.5)),
    paidAmount: formatRupees(report.paidAmount),
    pendingAmount: formatRupees(report.pendingAmount),
    discountAmount: formatRupees(report.discountAmount),
  });
  assert.deepEqual(cards(fromCore), cards(fromRows), 'report cards');
  assertSameSeries(fromCore.series, fromRows.series, 'report series');
  assertSameSeries(page.chartSeries(fromCore), page.chartSeries(fromRows), 'chart');
}

// The most entries the list answers at once.
const LIST_WINDOW = 500;

/**
 * The confirmation list on `today`, read from the core window by window, against the page's own
 * order and heads over the rows it reads: each head as the page names its day, each booking's id
 * and index, and each row as the table read answers it.
 */
async function assertBookingsAgree(page, api, lists, today) {
  const { rows } = await api.send('GET', '/api/data/appointments');
  const readRows = new Map(rows.filter((row) => typeof row?.id === 'string').map((row) => [row.id, row]));
  const read = [];
  let answer;
  do {
    answer = await api.send('GET', `/api/figures/bookings?today=${today}&from=${read.length}&count=${LIST_WINDOW}`);
    assert.equal(answer.today, today);
    assert.equal(answer.from, read.length);
    read.push(...answer.window);
  } while (answer.window.length === LIST_WINDOW);
  const expected = page.withDayHeads(page.confirmationOrder(lists.appointments, today), today);
  assert.equal(answer.bookings, lists.appointments.length, 'bookings');
  assert.equal(answer.entries, expected.length, 'entries with their heads');
  assert.equal(read.length, expected.length, 'entries read');

  const fromCore = read.map((entry) => ('head' in entry ? { head: page.dayHead(entry.head, today) } : { id: entry.row.id, index: entry.index }));
  const fromRows = expected.map((entry) => (entry.kind === 'day' ? { head: entry.head } : { id: entry.row.id, index: entry.index }));
  const differs = fromRows.findIndex((entry, i) => !isDeepStrictEqual(fromCore[i], entry));
  assert.equal(differs, -1, `entry ${differs}: the core lists ${JSON.stringify(fromCore[differs])}, the page ${JSON.stringify(fromRows[differs])}`);
  const rewritten = read.find((entry) => 'row' in entry && JSON.stringify(entry.row) !== JSON.stringify(readRows.get(entry.row.id)));
  assert.equal(rewritten?.row.id, undefined, 'each row as the table read answers it');
}

/** The Payments page's sums, counts and split as the core answers them and as the page works them out. */
async function assertPaymentsAgree(page, api, lists, today) {
  const raw = await api.send('GET', `/api/figures/payments?today=${today}`);
  const answer = page.decodePaymentsAnswer(raw);
  assert.ok(answer, `the core's answer has the Payments page's shape: ${JSON.stringify(raw).slice(0, 400)}`);
  // The page's own sums over the rows it reads, as the test core answers them.
  const fromRows = page.paymentsAnswer(lists.bills, today);
  // Paise add up exactly on both sides: every figure is the same number.
  assert.deepEqual(answer, fromRows);
}

/** The past bills, read from the core window by window, against the page's own order over the rows it reads. */
async function assertBillsAgree(page, api, lists) {
  const { rows } = await api.send('GET', '/api/data/bills');
  const readRows = new Map(rows.filter((row) => typeof row?.id === 'string').map((row) => [row.id, row]));
  const read = [];
  let answer;
  do {
    answer = page.decodeBillsAnswer(await api.send('GET', `/api/figures/bills?from=${read.length}&count=${LIST_WINDOW}`));
    assert.ok(answer, "the core's answer has the bills list's shape");
    assert.equal(answer.from, read.length);
    read.push(...answer.window);
  } while (answer.window.length === LIST_WINDOW);
  const expected = page.newestFirst(lists.bills).map((bill) => bill.id);
  assert.equal(answer.bills, expected.length, 'bills');
  const fromCore = read.map((entry) => entry.row.id);
  const differs = expected.findIndex((id, i) => fromCore[i] !== id);
  assert.equal(differs, -1, `bill ${differs}: the core lists ${fromCore[differs]}, the page ${expected[differs]}`);
  assert.equal(read.length, expected.length, 'bills read');
  assert.deepEqual(read.map((entry) => entry.index), read.map((_, i) => i), 'each bill with its place');
  const rewritten = read.find((entry) => JSON.stringify(entry.row) !== JSON.stringify(readRows.get(entry.row.id)));
  assert.equal(rewritten?.row.id, undefined, 'each row as the table read answers it');
}

/** The highest running number of each year, from which the open bill's number is shown. */
async function assertBillNumbersAgree(page, api, lists, years) {
  for (const year of years) {
    const answer = page.decodeBillNumberAnswer(await api.send('GET', `/api/figures/bill-number?year=${year}`));
    assert.deepEqual(answer, { year, highest: page.highestOfYear(lists.bills, year) }, `the highest number of ${year}`);
  }
}

/** The Staff page's jobs and takings per name on `day` and in its month. */
async function assertStaffWorkAgrees(page, api, lists, day) {
  const month = day.slice(0, 7);
  const answer = page.decodeStaffWorkAnswer(await api.send('GET', `/api/figures/staff?day=${day}&month=${month}`));
  assert.ok(answer, "the core's answer has the Staff page's shape");
  assert.equal(answer.day, day);
  assert.equal(answer.month, month);
  const compare = (fromCore, fromRows, what) => {
    assert.deepEqual([...fromCore.keys()].sort(), [...fromRows.keys()].sort(), `${what}: the names`);
    for (const [name, tally] of fromRows) {
      const held = fromCore.get(name);
      assert.equal(held.jobs, tally.jobs, `${what}: jobs of ${name}`);
      assert.ok(Math.abs(held.revenue - tally.revenue) <= 1e-6, `${what}: ${name} took ${held.revenue}, the page sums ${tally.revenue}`);
    }
  };
  compare(answer.onDay, page.dayTallies(lists.appointments, lists.bills, day), `work on ${day}`);
  compare(answer.inMonth, page.monthTallies(lists.appointments, lists.bills, month), `work in ${month}`);
}

/** The expenses newest day first, with their total and each category's, against the page's own. */
async function assertExpensesAgree(page, api, lists) {
  const { rows } = await api.send('GET', '/api/data/expenses');
  const readRows = new Map(rows.filter((row) => typeof row?.id === 'string').map((row) => [row.id, row]));
  const read = [];
  let answer;
  do {
    answer = page.decodeExpensesAnswer(await api.send('GET', `/api/figures/expenses?from=${read.length}&count=${LIST_WINDOW}`));
    assert.ok(answer, "the core's answer has the expenses list's shape");
    read.push(...answer.window);
  } while (answer.window.length === LIST_WINDOW);
  const expected = page.newestDayFirst(lists.expenses).map((expense) => expense.id);
  assert.equal(answer.expenses, expected.length, 'expenses');
  const fromCore = read.map((entry) => entry.row.id);
  const differs = expected.findIndex((id, i) => fromCore[i] !== id);
  assert.equal(differs, -1, `expense ${differs}: the core lists ${fromCore[differs]}, the page ${expected[differs]}`);
  assert.equal(read.length, expected.length, 'expenses read');
  const rewritten = read.find((entry) => JSON.stringify(entry.row) !== JSON.stringify(readRows.get(entry.row.id)));
  assert.equal(rewritten?.row.id, undefined, 'each row as the table read answers it');
  const near = (a, b) => Math.abs(a - b) <= 1e-6;
  const total = page.expenseTotal(lists.expenses);
  assert.ok(near(answer.total, total), `the total is ${answer.total}, the page sums ${total}`);
  const byCategory = page.totalsByCategory(lists.expenses);
  assert.deepEqual(answer.byCategory.map((line) => line.category), byCategory.map((line) => line.category), 'the categories, largest first');
  byCategory.forEach((line, i) => assert.ok(near(answer.byCategory[i].total, line.total), `${line.category}: ${answer.byCategory[i].total}, the page sums ${line.total}`));
}

/** The WhatsApp log, read window by window, is the table read turned round, as the page turned it; its ids are the table's. */
async function assertMessagesAgree(page, api) {
  const { rows } = await api.send('GET', '/api/data/whatsapp_log');
  const expected = [...rows].reverse();
  const windowOf = async (from, count) => {
    const answer = page.decodeMessagesAnswer(await api.send('GET', `/api/figures/messages?from=${from}&count=${count}`));
    assert.ok(answer, "the core's answer has the log's shape");
    assert.equal(answer.messages, expected.length, 'entries');
    assert.equal(answer.from, from);
    assert.deepEqual(answer.window.map((entry) => entry.index), answer.window.map((_, i) => from + i), 'each entry with its place');
    return answer.window.map((entry) => JSON.stringify(entry.row));
  };
  const read = [];
  let part;
  do {
    part = await windowOf(read.length, LIST_WINDOW);
    read.push(...part);
  } while (part.length === LIST_WINDOW);
  const differs = expected.findIndex((row, i) => read[i] !== JSON.stringify(row));
  assert.equal(differs, -1, `entry ${differs}: the core lists ${read[differs]}, the table read turned round ${JSON.stringify(expected[differs])}`);
  assert.equal(read.length, expected.length, 'entries read');
  // Windows that start anywhere, of any length, are parts of the same list.
  for (const [from, count] of [[0, 1], [7, 13], [LIST_WINDOW - 3, 6], [expected.length - 2, 100], [expected.length, 5]]) {
    assert.deepEqual(await windowOf(from, count), read.slice(from, from + count), `the window of ${count} from ${from}`);
  }
  const ids = page.decodeMessageIds(await api.send('GET', '/api/figures/message-ids'));
  assert.deepEqual(ids, rows.map((row) => row.id), "the log's ids, oldest first");
}

/** Each mobile's last visit for the Offers page, held to the page's map over the appointments read. */
async function assertLastVisitsAgree(page, api, lists) {
  const answer = page.decodeLastVisits(await api.send('GET', '/api/figures/last-visits'));
  assert.ok(answer, "the core's last visits have the Offers page's shape");
  const expected = [...page.lastVisitByMobile(lists.appointments)];
  assert.ok(expected.length > 10, 'the salon has mobiles to send offers to');
  assert.deepEqual([...answer], expected, "each mobile's last visit, in the order the mobiles are first met");
}

// The searches and segments the customer list is held to: names in several scripts and cases,
// a mobile part, a customer number, a search of blanks.
const CUSTOMER_LISTS = [
  ['all', ''],
  ['new', ''],
  ['returning', ''],
  ['high-value', ''],
  ['all', 'farah'],
  ['all', 'ÉMILE'],
  ['all', 'ς'],
  ['all', 'cust-00'],
  ['all', '   '],
  ['returning', '98111'],
  ['all', 'nobody at all'],
];

/** Every line of one customer list, read from the core a window at a time. */
async function coreCustomerList(page, api, segment, search) {
  const locale = new Intl.Collator().resolvedOptions().locale;
  const rows = [];
  let answer;
  do {
    const query = new URLSearchParams({ from: String(rows.length), count: '500', segment, search, locale });
    answer = page.decodeCustomersAnswer(await api.send('GET', `/api/figures/customers?${query}`));
    assert.ok(answer, `the core's answer to ${query} has the customer list's shape`);
    answer.window.forEach((line, i) => assert.equal(line.index, rows.length + i, 'each line is numbered by its place'));
    rows.push(...answer.window.map((line) => line.row));
  } while (answer.window.length > 0 && rows.length < answer.matched);
  return { answer, rows };
}

/**
 * The Customers page's lists as the core orders, numbers and filters them, and the profile of a
 * few customers, against what the page works out from the rows themselves.
 */
async function assertCustomersAgree(page, api, lists) {
  const ordered = page.orderedCustomerRows(page.mergeCustomers(lists.customers, lists.appointments, lists.bills));
  const exact = ({ totalSpend, ...rest }) => rest;
  for (const [segment, search] of CUSTOMER_LISTS) {
    const what = `${segment} customers, searched for "${search}"`;
    const { answer, rows } = await coreCustomerList(page, api, segment, search);
    const expected = page.filterCustomerRows(ordered, search, segment);
    assert.equal(answer.customers, ordered.length, `${what}: every customer`);
    assert.deepEqual(answer.counts, page.segmentCounts(ordered), `${what}: the segment counts`);
    assert.equal(answer.matched, expected.length, `${what}: the rows let through`);
    const differs = expected.findIndex((row, i) => !isDeepStrictEqual(exact(rows[i] ?? {}), exact(row)));
    assert.equal(differs, -1, `${what}, line ${differs}: the core has ${JSON.stringify(rows[differs])}, the page ${JSON.stringify(expected[differs])}`);
    assert.equal(rows.length, expected.length, `${what}: lines`);
    expected.forEach((row, i) => assert.ok(Math.abs(rows[i].totalSpend - row.totalSpend) <= 1e-6, `${row.name}: spend ${rows[i].totalSpend}, the page sums ${row.totalSpend}`));
  }
  const past = page.decodeCustomersAnswer(await api.send('GET', `/api/figures/customers?from=${ordered.length + 5}&count=10`));
  assert.deepEqual({ window: past.window, customers: past.customers }, { window: [], customers: ordered.length }, 'a window past the end is empty');

  for (const mobile of ['9811100003', '', ordered[0].mobile ?? '', '0000000000']) {
    const answer = page.decodeCustomerHistoryAnswer(await api.send('GET', `/api/figures/customer?mobile=${encodeURIComponent(mobile)}`));
    assert.ok(answer, `the core's history of ${mobile} has its shape`);
    const { appointments, bills } = page.historyRows(answer);
    const ids = (list) => list.map((row) => row.id);
    assert.deepEqual(ids(appointments), ids(lists.appointments.filter((row) => row.mobile === mobile)), `appointments of ${mobile}`);
    assert.deepEqual(ids(bills), ids(lists.bills.filter((row) => row.mobile === mobile)), `bills of ${mobile}`);
    const profile = ({ spend, ...rest }) => rest;
    assert.deepEqual(
      profile(page.customerProfile(mobile, appointments, bills)),
      profile(page.customerProfile(mobile, lists.appointments, lists.bills)),
      `the profile of ${mobile}`,
    );
  }
}

// Ranges of the days' bookings beyond the wizard's fortnights: one day, the most days, none.
const BOOKING_RANGES = [
  ['2024-07-17', '2024-07-17'],
  ['2024-02-01', addDays('2024-02-01', 61)],
  ['2019-01-01', '2019-01-31'],
];

/**
 * The appointments of a range of days as the core answers them, against the table read filtered
 * the page's way, each row as that read answers it; and the wizard's booked slots over them
 * against those over the whole table, for the fortnight it offers from each odd day.
 */
async function assertDayBookingsAgree(page, api, lists) {
  const { rows } = await api.send('GET', '/api/data/appointments');
  const readRows = new Map(rows.filter((row) => typeof row?.id === 'string').map((row) => [row.id, row]));
  const fortnights = TODAYS.map((today) => page.offeredDays(localNoon(today)));
  const ranges = [...fortnights.map((days) => [days[0], days.at(-1)]), ...BOOKING_RANGES];
  for (const [from, to] of ranges) {
    const raw = await api.send('GET', page.dayBookingsPath(from, to));
    const answer = page.decodeDayBookingsAnswer(raw);
    assert.ok(answer, `the core's bookings of ${from} to ${to} have their shape`);
    assert.deepEqual([answer.from, answer.to], [from, to]);
    const ids = (list) => list.map((row) => row.id);
    const expected = lists.appointments.filter((row) => page.inPeriod(row.date, from, to));
    assert.deepEqual(ids(answer.appointments), ids(expected), `the bookings of ${from} to ${to}`);
    const rewritten = raw.appointments.find((row) => JSON.stringify(row) !== JSON.stringify(readRows.get(row.id)));
    assert.equal(rewritten?.id, undefined, 'each row as the table read answers it');
  }
  let booked = 0;
  for (const days of fortnights) {
    const answer = page.decodeDayBookingsAnswer(await api.send('GET', page.dayBookingsPath(days[0], days.at(-1))));
    const fromRows = page.bookedNamesBySlot(lists.appointments, days);
    assert.deepEqual(page.bookedNamesBySlot(answer.appointments, days), fromRows, `the slots booked from ${days[0]}`);
    booked += fromRows.size;
  }
  assert.ok(booked > 0, 'the fortnights hold booked slots');
}

const BILL_YEARS = ['2019', '2022', '2023', '2024', '2025', '2026'];

// Changes on `day` as the page makes them: the core's figures must follow the store as it
// moves on, a row taken out leaving exactly what it added.
async function editDay(api, tables, day) {
  const find = (table, match) => {
    const found = tables[table].find(([, data]) => typeof data === 'object' && data !== null && match(data));
    assert.ok(found, `the seeded ${table} hold the row to change`);
    return { ...found[1], id: found[0] };
  };
  const cancelled = find('appointments', (row) => row.date === day && row.status === 'cancelled' && row.price === 5010);
  await api.send('PUT', '/api/data/appointments', { ...cancelled, status: 'completed', price: '700' });
  const ahead = find('appointments', (row) => row.date === addDays(day, 1) && row.price === 1111);
  await api.send('DELETE', `/api/data/appointments?id=${ahead.id}`);
  await api.send('POST', '/api/data/appointments', {
    id: 'ap-1721190000000', clientName: 'Walk-in', mobile: '9811111111', service: 'Haircut', stylist: 'Arjun Das',
    date: day, time: '08:15 AM', durationMinutes: 30, price: 350, status: 'confirmed',
  });
  const late = find('bills', (row) => row.date === `${day}T19:45:00.000Z`);
  await api.send('PUT', '/api/data/bills', { ...late, date: addDays(day, 1) });
  const textTotal = find('bills', (row) => row.date === day && row.totalAmount === ' 1200.50 ');
  await api.send('DELETE', `/api/data/bills?id=${textTotal.id}`);
  // An amount too large for the core's fixed-point sums, then written back as an ordinary one.
  const big = {
    id: 'bill-1721190000000', customerName: 'Walk-in', mobile: '9811111111', staffName: 'Arjun Das',
    items: [{ serviceId: 'svc-1600000000000', serviceName: 'Haircut', price: 350 }], subtotal: 350, discount: 0, tax: 0,
    totalAmount: 2e12, date: day, paymentMethod: 'cash', paymentStatus: 'paid', amountPaid: 2e12, whatsappSent: false,
  };
  const { row: stored } = await api.send('POST', '/api/data/bills', big);
  await api.send('PUT', '/api/data/bills', { ...stored, totalAmount: 350, amountPaid: 350 });
  const noAmount = find('expenses', (row) => row.date === day && !('amount' in row));
  await api.send('DELETE', `/api/data/expenses?id=${noAmount.id}`);
  await api.send('POST', '/api/data/expenses', { id: 'exp-1721190000000', amount: 12.5, date: day, category: 'Other', details: 'Tea', paidBy: 'Asha Rao' });
  // A customer's second record rewritten, another's only record gone: the row falls back on its visits.
  const kept = find('customers', (row) => row.village === 'Baner');
  await api.send('PUT', '/api/data/customers', { ...kept, village: 'Aundh', district: 'Pune' });
  const gone = find('customers', (row) => row.name === 'Walk-in');
  await api.send('DELETE', `/api/data/customers?id=${gone.id}`);
  // A message logged now, and an entry of a broadcast removed.
  await api.send('POST', '/api/data/whatsapp_log', { id: 'wa-1721190000000', customerName: 'Walk-in', mobile: '9811111111', type: 'bill', message: 'Your bill', status: 'sent' });
  const broadcast = tables.whatsapp_log.find(([id]) => id.endsWith('-10'));
  assert.ok(broadcast, 'the seeded log holds a broadcast');
  await api.send('DELETE', `/api/data/whatsapp_log?id=${broadcast[0]}`);
}

test('the core answers the Dashboard, Reports, Payments and Staff figures, the confirmation list and the past bills the page works out from the rows', async (t) => {
  assert.equal(new Date(2025, 0, 1).getTimezoneOffset(), -330, 'the local day is ahead of UTC');
  const page = await loadPageFigures();
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-figures-'));
  let server;
  try {
    const salon = await salonServer(work);
    server = salon.server;
    const { api, tables } = salon;
    let lists = await readLists(api, page);
    // The rows whose data names an id that is no text reach the page without a usable id.
    for (const [table, rows] of Object.entries(tables).filter(([table]) => table in lists)) {
      const unread = rows.filter(([, data]) => typeof data === 'object' && data !== null && 'id' in data && typeof data.id !== 'string');
      assert.equal(lists[table].length, rows.length - unread.length, `the page reads every readable ${table} row`);
    }

    for (const today of TODAYS) {
      await t.test(`Dashboard on ${today}`, () => assertDashboardAgrees(page, api, lists, today));
    }
    for (const today of TODAYS) {
      await t.test(`confirmation list on ${today}`, () => assertBookingsAgree(page, api, lists, today));
    }
    for (const today of TODAYS) {
      await t.test(`Payments on ${today}`, () => assertPaymentsAgree(page, api, lists, today));
    }
    for (const today of TODAYS) {
      await t.test(`Staff work on ${today}`, () => assertStaffWorkAgrees(page, api, lists, today));
    }
    await t.test('past bills and their numbers', async () => {
      await assertBillsAgree(page, api, lists);
      await assertBillNumbersAgree(page, api, lists, BILL_YEARS);
    });
    await t.test('expenses and their totals', () => assertExpensesAgree(page, api, lists));
    await t.test('customers and their histories', () => assertCustomersAgree(page, api, lists));
    await t.test('the WhatsApp log', () => assertMessagesAgree(page, api));
    await t.test('the last visits of the Offers page', () => assertLastVisitsAgree(page, api, lists));
    await t.test("the days' bookings and the slots booked in them", () => assertDayBookingsAgree(page, api, lists));
    for (const range of RANGES) {
      await t.test(`Reports over ${range.name} (${range.first} to ${range.last})`, () => assertReportAgrees(page, api, lists, range));
    }

    const [day] = ODD_DAYS;
    await t.test(`after bookings, bills, expenses and the log of ${day} change`, async () => {
      await editDay(api, tables, day);
      lists = await readLists(api, page);
      for (const today of [day, addDays(day, 1)]) {
        await assertDashboardAgrees(page, api, lists, today);
        await assertBookingsAgree(page, api, lists, today);
        await assertPaymentsAgree(page, api, lists, today);
        await assertStaffWorkAgrees(page, api, lists, today);
      }
      await assertBillsAgree(page, api, lists);
      await assertBillNumbersAgree(page, api, lists, BILL_YEARS);
      await assertExpensesAgree(page, api, lists);
      await assertCustomersAgree(page, api, lists);
      await assertMessagesAgree(page, api);
      await assertLastVisitsAgree(page, api, lists);
      await assertDayBookingsAgree(page, api, lists);
      await assertReportAgrees(page, api, lists, { first: addDays(day, -3), last: addDays(day, 3) });
      await assertReportAgrees(page, api, lists, RANGES.find((range) => range.name.startsWith('the whole span')));
    });
  } finally {
    await server?.stop();
    await rm(work, { recursive: true, force: true });
  }
});
