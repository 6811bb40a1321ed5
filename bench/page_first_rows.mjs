// The page benchmark: a busy salon's one and five years (1,400 customers, 9,000 appointments,
// 11,800 bills and 2,000 WhatsApp messages a year) in headless chromium. For each long page and
// for the Dashboard, Billing, Payments and Reports: the click to the first rows drawn and to the
// last row reachable and drawn; the long tasks of the re-read after one bill written from
// outside; renderer memory (PSS), JS heap and DOM nodes after visiting every page. The same for a
// bare floor page in the same run (a plain table of the same API answer), with the ratios.
// Measured, never asserted.
//
//   node bench/page_first_rows.mjs [RUNS] [CPU_SLOWDOWN] [YEARS]      (3, 1, 1,5)
//
// CPU_SLOWDOWN stands in for an older salon PC (chromium's CPU throttling; 4 as the issue asks).
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { apiClient, keepSession, launchBrowser, setUpSalon, startServer } from '../e2e/support.mjs';

const runs = Number(process.argv[2] ?? 3);
const slowdown = Number(process.argv[3] ?? 1);
const spans = (process.argv[4] ?? '1,5').split(',').map(Number);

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

// A busy salon over `years` years: 1,400 customers, 9,000 appointments, 11,800 bills and 2,000
// WhatsApp messages a year, the newest bookings today and in the next two days.
function salon(years) {
  const customers = Array.from({ length: 1400 * years }, (_, i) => ({
    id: `cust-${1_690_000_000_000 + i}`,
    name: `${FIRST[i % 12]} ${LAST[Math.floor(i / 12) % 12]}${i >= 144 ? ` ${Math.floor(i / 144)}` : ''}`,
    mobile: `9${String(800000000 + i * 7919).slice(0, 9)}`,
    ...(i % 3 ? { district: 'Pune', village: 'Wadi' } : {}),
    createdAt: new Date(Date.UTC(2020, 0, 1) + i * 60_000).toISOString(),
  }));
  const appointments = Array.from({ length: 9000 * years }, (_, i) => {
    const c = pick(customers);
    const [service, price] = pick(SERVICES);
    return {
      id: `ap-${1_700_000_000_000 + i}`, clientName: c.name, mobile: c.mobile, service, stylist: 'Meera Nair',
      date: day(Math.floor((9000 * years - 1 - i) / 25) - 2), time: '10:00 AM', durationMinutes: 30, price,
      status: pick(['completed', 'completed', 'confirmed', 'cancelled', 'no-show']), paymentMethod: 'cash', paymentStatus: 'paid',
    };
  });
  const bills = Array.from({ length: 11_800 * years }, (_, i) => {
    const c = pick(customers);
    const [serviceName, price] = pick(SERVICES);
    return {
      id: `bill-${1_700_000_000_000 + i}`, billNumber: `VL-2026-${String(i + 1).padStart(5, '0')}`, customerName: c.name,
      mobile: c.mobile, staffName: 'Meera Nair', items: [{ serviceId: 'svc-1', serviceName, price }], subtotal: price, discount: 0,
      tax: Math.round(price * 18) / 100, totalAmount: Math.round(price * 118) / 100, date: `${day(Math.floor((11_800 * years - 1 - i) / 33))}T10:30:00.000Z`,
      paymentMethod: pick(['cash', 'upi', 'card']), paymentStatus: pick(['paid', 'paid', 'pending', 'partial']), amountPaid: price,
      whatsappSent: i % 4 === 0,
    };
  });
  const whatsapp_log = Array.from({ length: 2000 * years }, (_, i) => {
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

// Clicks a page's navigation entry and answers the milliseconds to its first rows drawn and to
// its last row reachable and drawn: the window is scrolled to the end until the row that closes
// the list (aria-rowindex equal to the table's aria-rowcount, or aria-posinset equal to
// aria-setsize) is in the document, each taken at the next animation frame.
function timeClick(page, { label, ready }) {
  return page.evaluate(
    ([label, ready]) =>
      new Promise((resolve, reject) => {
        const nav = document.querySelector('nav[aria-label="Admin pages"]');
        const button = [...(nav?.querySelectorAll('button') ?? [])].find((b) => b.textContent?.trim() === label);
        if (!button) return reject(new Error(`no ${label} button`));
        const isLast = () =>
          [...document.querySelectorAll('main [aria-rowindex]')].some(
            (row) => row.getAttribute('aria-rowindex') === row.closest('[aria-rowcount]')?.getAttribute('aria-rowcount'),
          ) || [...document.querySelectorAll('main [aria-posinset]')].some((row) => row.getAttribute('aria-posinset') === row.getAttribute('aria-setsize'));
        const start = performance.now();
        let first;
        const look = () => {
          const now = performance.now();
          const shown = document.querySelector(ready);
          if (shown && first === undefined) first = now - start;
          if (shown && (isLast() || !document.querySelector('main [aria-rowindex], main [aria-posinset]'))) {
            return resolve({ first, last: now - start });
          }
          if (shown) window.scrollTo(0, document.documentElement.scrollHeight);
          if (now - start > 120_000) return reject(new Error(`${label}: no last row after 2 minutes`));
          requestAnimationFrame(look);
        };
        window.scrollTo(0, 0);
        button.click();
        requestAnimationFrame(look);
      }),
    [label, ready],
  );
}

// The floor: a bare page on the same origin that reads the same table from the API and draws
// every row as a plain table, timed from its request to the frame after the rows are in.
function floorDraw(page, table, token, keep = false) {
  return page.evaluate(
    async ([table, token, keep]) => {
      const start = performance.now();
      const answer = await fetch(`/api/data/${table}`, { headers: { 'X-Velmora-Api': '1', Authorization: `Bearer ${token}` } });
      const { rows } = await answer.json();
      const html = rows
        .map((row) => `<tr>${Object.values(row).slice(0, 6).map((v) => `<td>${String(typeof v === 'object' ? '' : v).replaceAll('<', '&lt;')}</td>`).join('')}</tr>`)
        .join('');
      if (keep) document.body.insertAdjacentHTML('beforeend', `<table><tbody>${html}</tbody></table>`);
      else document.body.innerHTML = `<table><tbody>${html}</tbody></table>`;
      await new Promise((resolve) => requestAnimationFrame(() => resolve()));
      return performance.now() - start;
    },
    [table, token, keep],
  );
}

// Long tasks on the main thread while the page reads its tables again after one bill written
// from outside (a second device), the re-read asked for as a focus of the window does.
async function rereadAfterWrite(page, url, token, n) {
  await page.evaluate(() => {
    window.__longTasks = [];
    new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
  });
  const bill = {
    billNumber: `VL-2026-9${String(n).padStart(5, '0')}`, customerName: 'Outside Write', mobile: '9800000001', staffName: 'Meera Nair',
    items: [{ serviceId: 'svc-1', serviceName: 'Haircut', price: 500 }], subtotal: 500, discount: 0, tax: 90, totalAmount: 590,
    date: new Date().toISOString(), paymentMethod: 'cash', paymentStatus: 'paid', amountPaid: 590, whatsappSent: false,
  };
  const answer = await fetch(new URL('/api/data/bills', url), {
    method: 'POST',
    headers: { 'X-Velmora-Api': '1', 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ id: `bill-${Date.now()}`, ...bill }),
  });
  if (!answer.ok) throw new Error(`the outside bill was refused: ${answer.status} ${await answer.text()}`);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.waitForTimeout(3000);
  const tasks = await page.evaluate(() => window.__longTasks);
  return { longest: Math.max(0, ...tasks), total: tasks.reduce((a, b) => a + b, 0) };
}

// The renderers' proportional set size, in MB, from /proc: every chromium renderer process.
function rendererPss() {
  let kb = 0;
  for (const line of execFileSync('ps', ['-eo', 'pid=,args=']).toString().split('\n')) {
    const [pid, ...args] = line.trim().split(/\s+/);
    if (!args.join(' ').includes('--type=renderer') || !args[0]?.includes('chrom')) continue;
    try {
      const rollup = execFileSync('cat', [`/proc/${pid}/smaps_rollup`]).toString();
      kb += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // A renderer that ended meanwhile.
    }
  }
  return kb / 1024;
}

async function heapMb(cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  return (metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? 0) / 1048576;
}

async function domNodes(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'Nodes')?.value ?? 0;
}

// Each page, what shows it is drawn, and the table its floor draws.
const PAGES = [
  { label: 'Customers', ready: 'table[aria-label="Customers"] tbody tr[data-index]', table: 'customers' },
  { label: 'WhatsApp', ready: 'table[aria-label="WhatsApp messages"] tbody tr[data-index]', table: 'whatsapp_log' },
  { label: 'Payments', ready: 'table[aria-label="Bills"] tbody tr[data-index]', table: 'bills' },
  { label: 'Billing / POS', ready: 'main [aria-posinset]', table: 'bills' },
  { label: 'Dashboard', ready: 'section[aria-label="Customer Confirmation"] [data-index]', table: 'appointments' },
  { label: 'Reports & Analytics', ready: 'main svg[role="img"] polyline', table: 'bills' },
];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const fixed = (value, digits = 0) => (value === undefined ? '-' : value.toFixed(digits));
const ratio = (value, floor) => (floor > 0 ? `${(value / floor).toFixed(2)}x` : '-');

async function measure(years) {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-bench-rows-'));
  const dataDir = path.join(work, 'data');
  let server = await startServer(dataDir);
  const api = apiClient(server.url);
  const session = await setUpSalon(api);
  await server.stop();
  fill(dataDir, salon(years));
  server = await startServer(dataDir);
  const context = await launchBrowser(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  const lines = [];
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await keepSession(page, session);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
    await page.goto(server.url);
    await page.locator('nav[aria-label="Admin pages"]').waitFor({ timeout: 120_000 });
    await page.waitForLoadState('networkidle');
    const timings = {};
    for (let run = 0; run < runs; run += 1) {
      for (const entry of PAGES) {
        const { first, last } = await timeClick(page, entry);
        (timings[entry.label] ??= []).push({ first, last });
      }
    }
    const reread = await rereadAfterWrite(page, server.url, session.token, years);
    const appMemory = { pss: rendererPss(), heap: await heapMb(cdp), nodes: await domNodes(cdp) };

    // Printed at once: the floor's documents of every row are slow to leave at five years.
    console.log(`${years} year(s) app: ${JSON.stringify({ timings, reread, appMemory })}`);

    // The floor, in the same browser: a bare document of the same origin.
    const floors = {};
    for (let run = 0; run < runs; run += 1) {
      for (const { table } of PAGES) {
        await page.goto(`${server.url}/?floor`, { waitUntil: 'commit', timeout: 300_000 });
        await page.setContent('<!doctype html><title>floor</title>');
        (floors[table] ??= []).push(await floorDraw(page, table, session.token));
      }
    }
    await page.goto(`${server.url}/?floor`, { waitUntil: 'commit', timeout: 300_000 });
    await page.setContent('<!doctype html><title>floor</title>');
    // Every page's table drawn in one bare document, as the app has visited every page.
    for (const { table } of PAGES) await floorDraw(page, table, session.token, true);
    const floorMemory = { pss: rendererPss(), heap: await heapMb(cdp), nodes: await domNodes(cdp) };

    lines.push(`${years} year(s), CPU slowed ${slowdown}x, median of ${runs} run(s); ms from the click`);
    lines.push(`${'page'.padEnd(22)} ${'first'.padStart(7)} ${'last'.padStart(7)} ${'floor'.padStart(7)}  last/floor`);
    for (const { label, table } of PAGES) {
      const first = median(timings[label].map((t) => t.first));
      const last = median(timings[label].map((t) => t.last));
      const floor = median(floors[table]);
      lines.push(`${label.padEnd(22)} ${fixed(first).padStart(7)} ${fixed(last).padStart(7)} ${fixed(floor).padStart(7)}  ${ratio(last, floor)}`);
    }
    lines.push(`re-read after one outside bill: longest task ${fixed(reread.longest)} ms, long tasks ${fixed(reread.total)} ms in all`);
    lines.push(
      `after every page: renderer PSS ${fixed(appMemory.pss)} MB (floor ${fixed(floorMemory.pss)}, ${ratio(appMemory.pss, floorMemory.pss)}), ` +
        `JS heap ${fixed(appMemory.heap, 1)} MB (floor ${fixed(floorMemory.heap, 1)}, ${ratio(appMemory.heap, floorMemory.heap)}), ` +
        `DOM nodes ${appMemory.nodes} (floor ${floorMemory.nodes})`,
    );
  } finally {
    await context.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
  return lines;
}

for (const years of spans) console.log((await measure(years)).join('\n'), '\n');
