// The time from a click on "Customers" or "WhatsApp" to the page's first rows drawn, and to
// every row drawn, in headless chromium over a busy salon's year (1,400 customers, 9,000
// appointments, 11,800 bills, 2,000 WhatsApp log entries). Measured, never asserted.
//
//   node bench/page_first_rows.mjs [RUNS] [CPU_SLOWDOWN]      (5, 4)
//
// CPU_SLOWDOWN stands in for a machine under load (chromium's CPU throttling; 1 for none).
// "opened" clicks the page once the app has read its tables; "fresh" clicks it as soon as the
// navigation shows after a reload, so the tables' first reads are part of the wait; "switched"
// clicks it from the other page with all its rows shown.
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { apiClient, keepSession, launchBrowser, setUpSalon, startServer } from '../e2e/support.mjs';

const runs = Number(process.argv[2] ?? 5);
const slowdown = Number(process.argv[3] ?? 4);

let seed = 11;
const rnd = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
const pick = (list) => list[Math.floor(rnd() * list.length)];
const FIRST = ['Priya', 'Anjali', 'Neha', 'Pooja', 'Sneha', 'Kavita', 'Rahul', 'Amit', 'Vikram', 'Deepa', 'Zoya', 'Tanvi'];
const LAST = ['Sharma', 'Verma', 'Gupta', 'Iyer', 'Nair', 'Reddy', 'Khan', 'Singh', 'Patel', 'D’Souza', 'Pillai', 'Joshi'];
const SERVICES = [['Haircut', 500], ['Global colour', 2400], ['Gold facial', 1800.5], ['Manicure', 600], ['Bridal makeup', 15000]];
const TYPES = ['appointment-confirmation', 'bill', 'offer', 'promotional', 'appointment-cancellation'];
const day = (back) => new Date(Date.now() - back * 86_400_000).toISOString().slice(0, 10);

function year() {
  const customers = Array.from({ length: 1400 }, (_, i) => ({
    id: `cust-${1_690_000_000_000 + i}`,
    name: `${FIRST[i % 12]} ${LAST[Math.floor(i / 12) % 12]}${i >= 144 ? ` ${Math.floor(i / 144)}` : ''}`,
    mobile: `9${String(800000000 + i * 7919).slice(0, 9)}`,
    ...(i % 3 ? { district: 'Pune', village: 'Wadi' } : {}),
    createdAt: new Date(Date.UTC(2025, 0, 1) + i * 60_000).toISOString(),
  }));
  const appointments = Array.from({ length: 9000 }, (_, i) => {
    const c = pick(customers);
    const [service, price] = pick(SERVICES);
    return {
      id: `ap-${1_700_000_000_000 + i}`, clientName: c.name, mobile: c.mobile, service, stylist: 'Meera Nair',
      date: day(364 - Math.floor(i / 25)), time: '10:00 AM', durationMinutes: 30, price,
      status: pick(['completed', 'completed', 'confirmed', 'cancelled', 'no-show']), paymentMethod: 'cash', paymentStatus: 'paid',
    };
  });
  const bills = Array.from({ length: 11_800 }, (_, i) => {
    const c = pick(customers);
    const [serviceName, price] = pick(SERVICES);
    return {
      id: `bill-${1_700_000_000_000 + i}`, billNumber: `VL-2026-${String(i + 1).padStart(5, '0')}`, customerName: c.name,
      mobile: c.mobile, staffName: 'Meera Nair', items: [{ serviceId: 'svc-1', serviceName, price }], subtotal: price, discount: 0,
      tax: Math.round(price * 18) / 100, totalAmount: Math.round(price * 118) / 100, date: `${day(364 - Math.floor(i / 33))}T10:30:00.000Z`,
      paymentMethod: pick(['cash', 'upi', 'card']), paymentStatus: pick(['paid', 'paid', 'pending', 'partial']), amountPaid: price,
      whatsappSent: i % 4 === 0,
    };
  });
  const whatsapp_log = Array.from({ length: 2000 }, (_, i) => {
    const c = pick(customers);
    const failed = rnd() < 0.1;
    return {
      id: `wa-${1_750_000_000_000 + i * 600_000}`, customerName: c.name, mobile: c.mobile, type: pick(TYPES),
      message: `Hi ${c.name}, your appointment at Lunessa is confirmed for tomorrow at 10:30 AM.`,
      date: new Date(1_750_000_000_000 + i * 600_000).toISOString(), status: failed ? 'failed' : 'sent',
      statusDetail: failed ? 'Enter a valid mobile number first.' : 'Opened WhatsApp with the message ready — tap Send in the chat.',
    };
  });
  return { customers, appointments, bills, whatsapp_log };
}

// Written straight into the store: through the API a year takes minutes.
function fill(dataDir, tables) {
  const quote = (text) => `'${String(text).replaceAll("'", "''")}'`;
  const lines = ['BEGIN;'];
  let n = 0;
  for (const [table, list] of Object.entries(tables)) {
    for (const { id, ...data } of list) {
      const stamp = new Date(Date.UTC(2026, 0, 1) + (n += 1) * 1000).toISOString();
      lines.push(`INSERT INTO records VALUES (${quote(table)}, ${quote(id)}, ${quote(JSON.stringify(data))}, '${stamp}', '${stamp}');`);
    }
  }
  lines.push('COMMIT;');
  execFileSync('sqlite3', [path.join(dataDir, 'velmora.db')], { input: lines.join('\n'), maxBuffer: 1 << 30 });
}

// Clicks the page's navigation entry and answers the milliseconds to the first row and to all
// `count` rows, each taken at the first animation frame after they are in the document.
function timeClick(page, label, table, count) {
  return page.evaluate(
    ([label, table, count]) =>
      new Promise((resolve, reject) => {
        const nav = document.querySelector('nav[aria-label="Admin pages"]');
        const button = [...(nav?.querySelectorAll('button') ?? [])].find((b) => b.textContent?.trim() === label);
        if (!button) return reject(new Error(`no ${label} button`));
        const start = performance.now();
        let first;
        const look = () => {
          const rows = document.querySelectorAll(`table[aria-label="${table}"] tbody tr`).length;
          const now = performance.now();
          if (rows > 0 && first === undefined) first = now - start;
          if (rows >= count) return resolve({ first, all: now - start });
          if (now - start > 120_000) return reject(new Error(`${label}: ${rows} of ${count} rows after 2 minutes`));
          requestAnimationFrame(look);
        };
        button.click();
        requestAnimationFrame(look);
      }),
    [label, table, count],
  );
}

const PAGES = [
  { label: 'Customers', table: 'Customers', count: 1400 },
  { label: 'WhatsApp', table: 'WhatsApp messages', count: 2000 },
];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const work = await mkdtemp(path.join(tmpdir(), 'velmora-bench-rows-'));
const dataDir = path.join(work, 'data');
let server = await startServer(dataDir);
const session = await setUpSalon(apiClient(server.url));
await server.stop();
fill(dataDir, year());
server = await startServer(dataDir);
const context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
try {
  const page = context.pages()[0] ?? (await context.newPage());
  await keepSession(page, session);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  const results = {};
  for (let run = 0; run < runs; run += 1) {
    for (const { label, table, count } of PAGES) {
      for (const kind of ['fresh', 'opened', 'switched']) {
        await page.goto(server.url);
        await page.locator('nav[aria-label="Admin pages"]').waitFor({ timeout: 120_000 });
        // Every table read answered, and the dashboard settled.
        if (kind !== 'fresh') await page.waitForLoadState('networkidle');
        // Coming from the other long page, whose rows have to go first.
        if (kind === 'switched') {
          const other = PAGES.find((p) => p.label !== label);
          await timeClick(page, other.label, other.table, other.count);
        }
        const { first, all } = await timeClick(page, label, table, count);
        for (const [what, ms] of [['first', first], ['all', all]]) (results[`${label} ${kind} ${what}`] ??= []).push(ms);
      }
    }
  }
  console.log(`ms from the click, CPU slowed ${slowdown}x, ${runs} runs: median (each run)`);
  for (const [name, values] of Object.entries(results)) {
    console.log(`${name.padEnd(24)} ${median(values).toFixed(0).padStart(6)}   ${values.map((v) => v.toFixed(0)).join(' ')}`);
  }
} finally {
  await context.close();
  await server.stop();
  await rm(work, { recursive: true, force: true });
}
