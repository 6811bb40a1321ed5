// The page benchmark: how quickly the long pages of a busy salon draw in headless chromium,
// against a bare floor page that draws the same API answer, every row, as one plain table.
//
//   node bench/page_first_rows.mjs [RUNS] [SLOWDOWNS] [YEARS]          (defaults: 3 1 1,5)
//
//   RUNS       how often each click and each floor draw is timed; the tables show medians.
//   SLOWDOWNS  CPU slowdowns, comma-separated: 1 is this machine, 4 stands in for an older salon
//              PC (chromium's Emulation.setCPUThrottlingRate). "1,4" runs both.
//   YEARS      spans of data, comma-separated: each a busy salon of 1,400 customers, 9,000
//              appointments, 11,800 bills, 2,000 WhatsApp messages, about 480 expenses and 150
//              activity-log entries a year, plus six staff and twelve services.
//
//   e.g. node bench/page_first_rows.mjs 1 1 1,5     node bench/page_first_rows.mjs 3 1,4 1,5
//
// Needs the built velmora-server (build/default/server/velmora-server, or VELMORA_SERVER),
// chromium (/usr/bin/chromium, or VELMORA_CHROMIUM), sqlite3, and `npm --prefix e2e ci` once.
// VELMORA_BENCH_WAIT_S (default 60) is how long a page may take to show what is waited for, at
// 1x; it grows with the slowdown. A page that shows nothing in that time is reported with what
// it shows and the run goes on; a step that does not answer within that time and a minute more
// (three times that for a floor's draw) ends the whole benchmark, which then prints what it
// measured so far and exits with status 1.
//
// The machine's other work shows in every figure: run it on a quiet machine, with RUNS of 3 or
// more, and compare figures of one run with each other (the app against its floor).
//
// For each span and slowdown: seeds the data straight into a fresh data folder, starts
// velmora-server, opens the app in a fresh browser profile at 1280x800 and measures
//   1. the first open of every page after start (click to its content, its first rows for a long
//      page), once the first screen is drawn and the page modules have had their idle time to
//      preload; a loading fallback seen on the way is reported;
//   2. for each long page, the Dashboard, Billing / POS, Payments and Reports: the click to the
//      first rows drawn and to the last row drawn, scrolling to the end (the activity log from the
//      click on its Settings tab), against the floor's draw of the same table (from the rows in
//      hand, as the app holds them, to the frame that painted every row);
//   3. the long tasks of the re-read after one bill written from outside (as a second device
//      would) and a window focus, with the Dashboard, Billing / POS and Payments each open;
//   4. the app renderer's memory (PSS), JS heap after a collection and DOM nodes after every
//      page was visited; then each table's floor on a bare page of its own (same origin, a
//      fresh renderer, nothing of the app loaded), and the worst floor (the highest PSS, named
//      in the table) is the one compared. One page is open at a time, and its renderer is the
//      largest chromium renderer this process started;
//   5. the opening with a remembered session: from the navigation start of a reload to the
//      first screen drawn (a confirmation row and the key figures with their values), to the
//      main thread and the network quiet (1 s without a long task or a request), the longest
//      task until then and the bytes of the /api/ answers read; against the floor of reading
//      what the first screen shows: a bare page that fetches and parses those answers
//      (FIRST_SCREEN_READS in pages.mjs, less any the server answers 404) in parallel and
//      draws their count, timed from its first fetch;
//   6. Reports' custom ranges of 1, 10 and 100 years up to today (none before the page's first
//      day): from the last date field set to the chart and totals drawn with a new Total
//      Revenue, each from a range of today alone, and the longest task in between.
// The activity log lists at most the newest 500 entries, as the core answers them.
// Each moment is taken after the frame that drew it. One table per span and slowdown, the
// goals beside the figures, then a JSON line of everything for machines. Measured, never
// asserted; not part of the test suite.
import { cp, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { existsSync } from 'node:fs';
import { apiClient, keepSession, launchBrowser, serverPath, setUpSalon, startServer, watchProblems } from '../e2e/support.mjs';
import { ended, pageMemory, pageRenderer, startedProcesses } from './page_first_rows/memory.mjs';
import { readableRoutes } from './page_first_rows/first_reads.mjs';
import { measureOpening } from './page_first_rows/opening.mjs';
import { FIRST_SCREEN, FLOOR_TABLES, NAV, REREAD_PAGES, SETTINGS_TABS, TIMED_PAGES, firstOpenList, firstScreenReads } from './page_first_rows/pages.mjs';
import { clickAndFollow, drawFloor, longTasksOnceQuiet, readFirstScreen, shownSinceLoad, watchLongTasks } from './page_first_rows/probes.mjs';
import { measureRanges } from './page_first_rows/ranges.mjs';
import { runLines, runSummary } from './page_first_rows/report.mjs';
import { describeSalon, fill, salon } from './page_first_rows/salon.mjs';

function refuse(sentence) {
  console.error(`page benchmark: ${sentence}`);
  process.exit(2);
}

function numbers(text, what) {
  const list = String(text).split(',').map(Number);
  if (list.some((n) => !(n > 0))) refuse(`${what} must be positive numbers, comma-separated; got "${text}"`);
  return list;
}
const runs = numbers(process.argv[2] ?? '3', 'RUNS')[0];
if (!Number.isInteger(runs)) refuse(`RUNS must be a whole number; got "${process.argv[2]}"`);
const slowdowns = numbers(process.argv[3] ?? '1', 'SLOWDOWNS');
const spans = numbers(process.argv[4] ?? '1,5', 'YEARS');
if (!existsSync(serverPath)) refuse(`${serverPath} is missing: build the project first (or set VELMORA_SERVER)`);
const waitS = Number(process.env.VELMORA_BENCH_WAIT_S ?? 60);
const VIEWPORT = { width: 1280, height: 800 };

const progress = (text) => process.stderr.write(`[page bench] ${text}\n`);

/** A step that does not answer in time ends the benchmark. */
class StepTimedOut extends Error {}

function step(what, ms, work) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new StepTimedOut(`${what}: no answer within ${Math.round(ms / 1000)} s`)), ms);
  });
  return Promise.race([work(), late]).finally(() => clearTimeout(timer));
}

async function stopServer(server, problems) {
  if (!server || server.child.exitCode !== null) return;
  try {
    await step('stopping velmora-server', 20_000, () => server.stop());
  } catch (error) {
    problems.push(`velmora-server: ${error.message}`);
    server.child.kill('SIGKILL');
  }
}

async function closeBrowser(context, problems) {
  if (!context) return;
  try {
    await step('closing the browser', 30_000, () => context.close());
  } catch (error) {
    problems.push(`browser: ${error.message}; its processes are ended`);
    for (const pid of startedProcesses().reverse()) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // Ended meanwhile.
      }
    }
  }
}

async function throttled(context, page, slowdown) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  return cdp;
}

/** First-run setup, then the salon written into the stopped store: a template each run copies. */
async function seed(years, work) {
  const dataDir = path.join(work, `seeded-${years}y`);
  const problems = [];
  const server = await step('starting velmora-server', 60_000, () => startServer(dataDir));
  let session;
  try {
    session = await step('setting the salon up', 60_000, () => setUpSalon(apiClient(server.url)));
  } finally {
    await stopServer(server, problems);
  }
  if (problems.length > 0) throw new Error(problems.join('; '));
  const today = new Date();
  const tables = salon(years, today);
  await step('writing the salon into the store', 600_000, async () => fill(dataDir, tables));
  return { dataDir, session, seeded: describeSalon(tables, today) };
}

async function answered(url, token, route) {
  const answer = await fetch(new URL(route, url), { headers: { 'X-Velmora-Api': '1', Authorization: `Bearer ${token}` } });
  if (!answer.ok) throw new Error(`${route} answered ${answer.status}: ${(await answer.text()).slice(0, 200)}`);
  return answer.json();
}

// The API must answer what was written: a record the core leaves out would make every figure a
// figure of less data.
async function checkSeed(url, token, seeded, problems) {
  for (const table of ['staff', 'services', 'customers', 'appointments', 'bills', 'whatsapp_log', 'expenses']) {
    const { rows } = await answered(url, token, `/api/data/${table}`);
    if (rows.length !== seeded.counts[table]) problems.push(`the API answers ${rows.length} ${table} of the ${seeded.counts[table]} written`);
  }
  const { entries } = await answered(url, token, '/api/audit');
  if (entries.length === 0) problems.push('the activity log answers no entries');
}

async function outsideBill(url, token, n) {
  const bill = {
    id: `bill-outside-${Date.now()}-${n}`, billNumber: `VL-${new Date().getFullYear()}-99${String(n).padStart(3, '0')}`,
    customerName: 'Outside Write', mobile: '9800000001', staffName: 'Meera Nair',
    items: [{ serviceId: 'svc-1600000000000', serviceName: 'Haircut', price: 500 }], subtotal: 500, discount: 0, tax: 90, totalAmount: 590,
    date: new Date().toLocaleDateString('en-CA'), paymentMethod: 'cash', paymentStatus: 'paid', amountPaid: 590, whatsappSent: false,
  };
  const answer = await fetch(new URL('/api/data/bills', url), {
    method: 'POST',
    headers: { 'X-Velmora-Api': '1', 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify(bill),
  });
  if (!answer.ok) throw new Error(`the outside bill was refused: ${answer.status} ${await answer.text()}`);
}

/** The app's part of one run: first opens, timed clicks, re-reads, memory. Fills `run` as it goes. */
async function measureApp(run, { page, cdp, url, token, waitMs, stepMs }) {
  // Every call into the page has its time: a page whose main thread never comes back ends the run.
  const inPage = (what, probe, arg) => step(what, stepMs, () => page.evaluate(probe, arg));
  const quiet = async (ms) => {
    await inPage('watching the long tasks', watchLongTasks);
    return inPage('waiting for a quiet main thread', longTasksOnceQuiet, { quietMs: ms, deadlineMs: waitMs });
  };
  const follow = (what, spec) => inPage(what, clickAndFollow, { deadlineMs: waitMs, ...spec });

  await step('opening the app', stepMs, () => page.goto(url));
  const shown = await inPage('the first screen', shownSinceLoad, { selector: FIRST_SCREEN.rows, deadlineMs: waitMs });
  if (shown.error) throw new Error(`the Dashboard's first screen: ${shown.error}`);
  run.firstScreen = shown.ms;
  // The page modules preload once the first screen is drawn and the window is idle: the first
  // click comes once the main thread and the network have both been quiet a while.
  const settled = await quiet(1000);
  if (!settled.quiet) run.problems.push(`the main thread was still busy ${waitMs / 1000} s after the first screen`);
  await page.waitForLoadState('networkidle', { timeout: stepMs }).catch(() => run.problems.push('the network never went quiet after the first screen'));

  const labels = await inPage('reading the navigation', (nav) =>
    [...document.querySelectorAll(`${nav} button`)].map((b) => (b.textContent ?? '').replace(/\s+/g, ' ').trim()), NAV);
  if (labels.length === 0) throw new Error(`no navigation buttons in ${NAV}`);
  progress(`${run.years}y ${run.slowdown}x: first opens`);
  for (const label of labels.filter((l) => l !== 'Dashboard')) {
    const opened = await follow(`first open of ${label}`, { button: { scope: NAV, label }, list: firstOpenList(label), scroll: false });
    if (opened.error) run.problems.push(`first open of ${label}: ${opened.error}`);
    run.firstOpens.push({ page: label, content: opened.first, fallbackSeen: opened.fallbackSeen, error: opened.error });
  }

  for (let turn = 0; turn < runs; turn += 1) {
    progress(`${run.years}y ${run.slowdown}x: timed clicks, run ${turn + 1} of ${runs}`);
    for (const entry of TIMED_PAGES) {
      const figures = run.pages.find((p) => p.name === entry.name);
      let timed;
      if (entry.tab) {
        const opened = await follow(`opening ${entry.nav}`, { button: { scope: NAV, label: entry.nav } });
        timed = opened.error ? opened : await follow(`${entry.name}`, { button: { scope: SETTINGS_TABS, label: entry.tab, samePage: true }, list: entry.list, scroll: true });
      } else {
        timed = await follow(entry.name, { button: { scope: NAV, label: entry.nav }, list: entry.list, scroll: true });
      }
      if (timed.error) run.problems.push(`${entry.name}, run ${turn + 1}: ${timed.error}`);
      else {
        figures.first.push(timed.first);
        figures.last.push(timed.last);
        figures.rows = timed.rows;
      }
      // The next click comes once the page has done what the last one started.
      await quiet(500);
    }
  }

  progress(`${run.years}y ${run.slowdown}x: re-reads after an outside bill`);
  for (const [n, label] of REREAD_PAGES.entries()) {
    const opened = await follow(`opening ${label}`, { button: { scope: NAV, label }, list: firstOpenList(label), scroll: false });
    if (opened.error) {
      run.problems.push(`re-read with ${label} open: ${opened.error}`);
      continue;
    }
    await quiet(1000);
    await inPage('watching the long tasks', watchLongTasks);
    // The page reads the bills again, or the core's figures and windows drawn from them.
    const rereads = (path) => path === '/api/data/bills' || path.startsWith('/api/figures/');
    const reread = page.waitForResponse((r) => rereads(new URL(r.url()).pathname) && r.request().method() === 'GET', { timeout: stepMs });
    await step('writing a bill from outside', stepMs, () => outsideBill(url, token, run.slowdown * 100 + n));
    await inPage('focusing the window', () => window.dispatchEvent(new Event('focus')));
    const read = await reread.then(() => true, () => false);
    const { tasks, quiet: settled } = await inPage('waiting for a quiet main thread', longTasksOnceQuiet, { quietMs: 1000, deadlineMs: waitMs });
    if (!read) run.problems.push(`re-read with ${label} open: nothing drawn from the bills was read again after the focus`);
    if (!settled) run.problems.push(`re-read with ${label} open: the main thread was still busy ${waitMs / 1000} s after the focus`);
    run.rereads.push({ page: label, longest: Math.max(0, ...tasks), total: tasks.reduce((a, b) => a + b, 0), count: tasks.length });
  }

  run.memory.app = await step('the app page memory', stepMs, () => pageMemory(cdp));

  // Last, so that the figures above are of an app opened once, as before.
  for (let turn = 0; turn < runs; turn += 1) {
    progress(`${run.years}y ${run.slowdown}x: opening with a remembered session, run ${turn + 1} of ${runs}`);
    const opening = await measureOpening(page, cdp, { inPage, step: (what, work) => step(what, stepMs, work), waitMs });
    if (opening.error) run.problems.push(`opening, run ${turn + 1}: ${opening.error}`);
    if (opening.firstScreen !== undefined) run.openings.push(opening);
  }
  progress(`${run.years}y ${run.slowdown}x: Reports ranges`);
  await measureRanges(run, { follow, inPage, quiet, today: today(), runs, waitMs });
}

/** Today as the app keys days (YYYY-MM-DD, local). */
const today = () => new Date().toLocaleDateString('en-CA');

/**
 * A fresh bare page of the same origin (its own renderer, throttled) in place of `previous`, so
 * that one page is open at a time.
 */
async function barePage(run, { context, previous, url, slowdown }, what) {
  const bare = `${url}/__floor`;
  const fresh = await context.newPage();
  const renderer = pageRenderer();
  await previous.close();
  if (renderer && !(await ended(renderer.pid))) run.problems.push(`${what}: the previous page's renderer lingered`);
  const cdp = await throttled(context, fresh, slowdown);
  // Served from here, not by the app, so that nothing but the floor runs in the page.
  await fresh.route(bare, (route) => route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>floor</title>' }));
  await fresh.goto(bare);
  await fresh.unrouteAll();
  return { page: fresh, cdp };
}

/**
 * The floor of the first screen: a bare page a run that reads, in parallel, the answers the
 * first screen is drawn from. Answers the page left open.
 */
async function measureFirstReads(run, { context, appPage, url, token, slowdown, stepMs }) {
  const { routes, leftOut } = await step('asking for the first screen\'s answers', stepMs, () => readableRoutes(url, token, firstScreenReads(today())));
  run.firstReads = { routes, leftOut, ms: [], longest: [], bytes: undefined, answers: routes.length };
  let open = appPage;
  for (let turn = 0; turn < runs; turn += 1) {
    progress(`${run.years}y ${run.slowdown}x: floor of the first screen, run ${turn + 1} of ${runs}`);
    ({ page: open } = await step('opening the floor of the first screen', stepMs, () => barePage(run, { context, previous: open, url, slowdown }, 'floor of the first screen')));
    const read = await step('the floor of the first screen', stepMs, () => open.evaluate(readFirstScreen, { routes, token }));
    if (read.error) {
      run.problems.push(`floor of the first screen: ${read.error}`);
      continue;
    }
    run.firstReads.ms.push(read.ms);
    run.firstReads.longest.push(read.longest);
    run.firstReads.bytes = read.bytes;
  }
  return open;
}

/**
 * The floor's part of one run: every table on a fresh bare page of the same origin (its own
 * renderer), drawn whole; memory after the last run's draw of each, the worst one compared.
 */
async function measureFloor(run, { context, appPage, url, token, slowdown, stepMs }) {
  // Drawing every row of five years of bills is slow by design (minutes at 4x): its own time.
  const drawMs = stepMs * 3;
  const tables = [...new Set(TIMED_PAGES.map((p) => p.floor))];
  let open = appPage;
  for (let turn = 0; turn < runs; turn += 1) {
    progress(`${run.years}y ${run.slowdown}x: floor, run ${turn + 1} of ${runs}`);
    for (const table of tables) {
      // One page at a time, so that the largest renderer is this page's.
      const { page, cdp } = await step(`opening the floor of ${table}`, stepMs, () => barePage(run, { context, previous: open, url, slowdown }, `floor of ${table}`));
      open = page;
      const drawn = await step(`the floor of ${table}`, drawMs, () => page.evaluate(drawFloor, { ...FLOOR_TABLES[table], token }));
      if (drawn.error) {
        run.problems.push(`floor of ${table}: ${drawn.error}`);
        continue;
      }
      const floor = (run.floors[table] ??= { ms: [], readMs: [], rows: drawn.rows });
      floor.ms.push(drawn.ms);
      floor.readMs.push(drawn.readMs);
      if (turn === runs - 1) {
        const memory = await step(`the floor memory of ${table}`, stepMs, () => pageMemory(cdp));
        run.memory.floorByTable[table] = memory;
        if ((memory.pss ?? 0) > (run.memory.floorWorst?.pss ?? -1)) run.memory.floorWorst = { table, ...memory };
      }
    }
  }
}

async function measure(years, slowdown, template, work) {
  const run = {
    years, slowdown, runs, seeded: template.seeded, firstScreen: undefined, firstOpens: [], rereads: [], floors: {},
    openings: [], firstReads: undefined, ranges: [],
    pages: TIMED_PAGES.map(({ name, floor }) => ({ name, floor, first: [], last: [], rows: undefined })),
    memory: { app: undefined, floorWorst: undefined, floorByTable: {} }, problems: [], ended: undefined,
  };
  const waitMs = waitS * 1000 * slowdown;
  const stepMs = waitMs + 60_000;
  const dataDir = path.join(work, `run-${years}y-${slowdown}x`);
  let server;
  let context;
  try {
    await cp(template.dataDir, dataDir, { recursive: true });
    server = await step('starting velmora-server', 60_000, () => startServer(dataDir));
    await step('checking the seeded data', stepMs, () => checkSeed(server.url, template.session.token, template.seeded, run.problems));
    context = await step('starting chromium', 60_000, () => launchBrowser(path.join(work, `profile-${years}y-${slowdown}x`), { viewport: VIEWPORT }));
    const { page, cdp } = await step('opening a page', 60_000, async () => {
      const first = context.pages()[0] ?? (await context.newPage());
      await keepSession(first, template.session);
      return { page: first, cdp: await throttled(context, first, slowdown) };
    });
    let pageProblems = 0;
    watchProblems(page, (problem) => {
      pageProblems += 1;
      if (pageProblems <= 5) run.problems.push(problem);
      else if (pageProblems === 6) run.problems.push('(more page errors left out)');
    });
    const where = { page, cdp, url: server.url, token: template.session.token, waitMs, stepMs };
    await measureApp(run, where);
    const floorAt = { context, url: server.url, token: template.session.token, slowdown, stepMs };
    const open = await measureFirstReads(run, { ...floorAt, appPage: page });
    await measureFloor(run, { ...floorAt, appPage: open });
  } catch (error) {
    run.ended = error.message;
    if (!(error instanceof StepTimedOut)) run.problems.push(`stopped by: ${error.stack?.split('\n').slice(0, 3).join(' | ')}`);
  } finally {
    await closeBrowser(context, run.problems);
    await stopServer(server, run.problems);
    await rm(dataDir, { recursive: true, force: true });
  }
  return run;
}

const work = await mkdtemp(path.join(tmpdir(), 'velmora-page-bench-'));
const done = [];
let status = 0;
try {
  outer: for (const years of spans) {
    progress(`${years}y: seeding`);
    const template = await seed(years, work);
    for (const slowdown of slowdowns) {
      const run = await measure(years, slowdown, template, work);
      done.push(run);
      console.log(runLines(run).join('\n'), '\n');
      if (run.ended) {
        status = 1;
        break outer;
      }
    }
  }
} catch (error) {
  console.log(`ENDED EARLY: ${error.message}`);
  status = 1;
} finally {
  await rm(work, { recursive: true, force: true });
}
// Tenths of a millisecond or MB are finer than anything this measures; ratios keep hundredths.
const tenths = (key, value) => {
  if (typeof value !== 'number' || Number.isInteger(value)) return value;
  const scale = key.endsWith('OverFloor') ? 100 : 10;
  return Math.round(value * scale) / scale;
};
console.log(JSON.stringify({ benchmark: 'page_first_rows', runs: done.map(runSummary) }, tenths));
process.exit(status);
