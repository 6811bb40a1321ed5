// What runs inside the page: each function here is handed to page.evaluate, so it may use only
// its argument and the page's own globals.

/**
 * Clicks one button and follows the frames until the page is there: `first` once a new child of
 * main that is not the loading fallback is drawn (with the first rows of `list` when there is
 * one), then `last` once the list's last row is scrolled to and drawn. A row of a table closes it when its aria-rowindex is
 * the table's aria-rowcount; an item of a list when its aria-posinset is its aria-setsize.
 * Each moment is taken after the frame that drew it (a task queued from the frame's callback
 * runs once that frame is painted). Answers an `error` (with what the page shows) in place of
 * throwing, so that the figures measured so far stay.
 */
export async function clickAndFollow({ button, list, scroll, deadlineMs }) {
  const FALLBACK = '[role="status"][aria-label="Loading page"]';
  const afterPaint = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    requestAnimationFrame(() => channel.port2.postMessage(null));
  });
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const textOf = (element) => (element?.textContent ?? '').replace(/\s+/g, ' ').trim();
  const headed = (element, heading) => {
    const section = element.closest('section');
    return [...(section?.querySelectorAll('h2, h3') ?? [])].some((h) => textOf(h) === heading);
  };
  const findList = () => {
    if (!list) return null;
    return [...document.querySelectorAll(list.selector)].find((element) => !list.heading || headed(element, list.heading)) ?? null;
  };
  // A line still being read (aria-busy) is not drawn yet.
  const rowsOf = (element) => [...element.querySelectorAll(':is([aria-rowindex], [aria-posinset]):not([aria-busy])')];
  const closes = (row) =>
    row.hasAttribute('aria-rowindex')
      ? row.getAttribute('aria-rowindex') === row.closest('[aria-rowcount]')?.getAttribute('aria-rowcount')
      : row.getAttribute('aria-posinset') === row.getAttribute('aria-setsize');
  // The number of rows the list holds, read from the row that closes it (a table counts its head row).
  const countOf = (row) => (row.hasAttribute('aria-rowindex') ? Number(row.getAttribute('aria-rowindex')) - 1 : Number(row.getAttribute('aria-posinset')));
  const inView = (row) => {
    const box = row.getBoundingClientRect();
    return box.height > 0 && box.bottom > 0 && box.top < window.innerHeight;
  };
  const describe = () => `the heading says "${textOf(document.querySelector('h1'))}", the page shows "${textOf(document.querySelector('main')).slice(0, 160)}"`;

  const scope = button.scope ? document.querySelector(button.scope) : document;
  const target = [...(scope?.querySelectorAll('button') ?? [])].find((b) => textOf(b) === button.label);
  if (!target) return { error: `no button "${button.label}" in ${button.scope ?? 'the page'}; ${describe()}` };
  const main = document.querySelector('main');
  const before = new Set(main?.children ?? []);
  window.scrollTo(0, 0);
  await nextFrame();

  const start = performance.now();
  let fallbackSeen = false;
  let content;
  let first;
  let lastRows;
  target.click();
  for (;;) {
    const drawn = await afterPaint();
    const elapsed = drawn - start;
    fallbackSeen ||= main?.querySelector(FALLBACK) != null;
    const fresh = button.samePage || [...(main?.children ?? [])].some((child) => !before.has(child) && !child.matches(FALLBACK));
    const shown = fresh && list ? findList() : null;
    const rows = shown && !list.rowless ? rowsOf(shown) : [];
    if (fresh && content === undefined) content = elapsed;
    if (fresh && first === undefined && (!list || (shown && (list.rowless || rows.length > 0)))) first = elapsed;
    if (first !== undefined) {
      if (!list || list.rowless || !scroll) return { first, last: first, fallbackSeen };
      const closing = rows.find(closes);
      if (closing && inView(closing)) return { first, last: elapsed, fallbackSeen, rows: countOf(closing) };
      if (closing) closing.scrollIntoView({ block: 'end' });
      else window.scrollTo(0, document.documentElement.scrollHeight);
      lastRows = rows.length;
    }
    if (elapsed > deadlineMs) {
      const what = first === undefined
        ? content === undefined ? 'the page did not change' : `nothing of ${list.selector}${list.heading ? ` under "${list.heading}"` : ''}${list.rowless ? '' : ' with rows'}`
        : `first rows at ${Math.round(first)} ms but no last row (${lastRows} rows in the page)`;
      return { first, fallbackSeen, error: `${what} within ${Math.round(deadlineMs / 1000)} s of the click on "${button.label}"; ${describe()}` };
    }
  }
}

/**
 * The floor: on a bare page of the same origin, reads one table from the API as the app does,
 * then draws every row as a plain table. The draw is timed from the rows in hand (as the app
 * holds them when its page is clicked) to the frame that painted them; the read apart.
 */
export async function drawFloor({ route, key, token }) {
  const asked = performance.now();
  const answer = await fetch(route, { headers: { 'X-Velmora-Api': '1', Authorization: `Bearer ${token}` } });
  if (!answer.ok) return { error: `${route} answered ${answer.status}` };
  const rows = (await answer.json())[key];
  if (!Array.isArray(rows)) return { error: `${route} answered no ${key}` };
  const start = performance.now();
  const cell = (value) => `<td>${String(value === null || typeof value === 'object' ? '' : value).replaceAll('&', '&amp;').replaceAll('<', '&lt;')}</td>`;
  const html = rows.map((row) => `<tr>${Object.values(row).slice(0, 6).map(cell).join('')}</tr>`).join('');
  document.body.innerHTML = `<table><tbody>${html}</tbody></table>`;
  const drawn = await new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    requestAnimationFrame(() => channel.port2.postMessage(null));
  });
  return { ms: drawn - start, readMs: start - asked, rows: rows.length };
}

/** Starts gathering the main thread's long tasks. */
export function watchLongTasks() {
  window.__benchLongTasks = [];
  window.__benchObserver?.disconnect();
  window.__benchObserver = new PerformanceObserver((found) => {
    for (const entry of found.getEntries()) window.__benchLongTasks.push({ start: entry.startTime, ms: entry.duration });
  });
  window.__benchObserver.observe({ type: 'longtask' });
}

/**
 * Waits until the main thread has been free of long tasks for `quietMs` (or `deadlineMs` has
 * passed), and answers the long tasks since `watchLongTasks`.
 */
export async function longTasksOnceQuiet({ quietMs, deadlineMs }) {
  const start = performance.now();
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    const tasks = window.__benchLongTasks;
    const lastEnd = tasks.reduce((end, task) => Math.max(end, task.start + task.ms), start);
    const now = performance.now();
    if (now - lastEnd >= quietMs || now - start > deadlineMs) {
      window.__benchObserver?.disconnect();
      return { tasks: tasks.map((task) => task.ms), quiet: now - lastEnd >= quietMs };
    }
  }
}

/** Waits for `selector`; answers the ms since the navigation began, after the frame that drew it. */
export async function shownSinceLoad({ selector, deadlineMs }) {
  for (;;) {
    const drawn = await new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      requestAnimationFrame(() => channel.port2.postMessage(null));
    });
    if (document.querySelector(selector)) return { ms: drawn };
    if (drawn > deadlineMs) {
      const text = (document.body?.textContent ?? '').replace(/\s+/g, ' ').trim().slice(0, 160);
      return { error: `nothing of ${selector} within ${Math.round(deadlineMs / 1000)} s of the load; the page shows "${text}"` };
    }
  }
}

/**
 * Run at the start of a document, before any of its scripts: gathers its long tasks, the end of
 * its last network answer and the body bytes of its /api/ answers, each with its end.
 */
export function watchOpening() {
  const seen = { tasks: [], lastEnd: 0, answers: [] };
  window.__benchOpening = seen;
  new PerformanceObserver((found) => {
    for (const entry of found.getEntries()) {
      seen.tasks.push({ start: entry.startTime, ms: entry.duration });
      seen.lastEnd = Math.max(seen.lastEnd, entry.startTime + entry.duration);
    }
  }).observe({ type: 'longtask' });
  new PerformanceObserver((found) => {
    for (const entry of found.getEntries()) {
      seen.lastEnd = Math.max(seen.lastEnd, entry.responseEnd);
      if (new URL(entry.name).pathname.startsWith('/api/')) seen.answers.push({ end: entry.responseEnd, bytes: entry.decodedBodySize });
    }
  }).observe({ type: 'resource', buffered: true });
}

/** What `watchOpening` has gathered so far, and the ms since the navigation began. */
export function openingSoFar() {
  const seen = window.__benchOpening;
  if (!seen) return { error: 'the opening was not watched from its start' };
  return { now: performance.now(), tasks: seen.tasks, lastEnd: seen.lastEnd, answers: seen.answers };
}

/**
 * Waits for the first screen: a row of `rows`, and `figures` neither busy nor showing `pending`.
 * Answers the ms since the navigation began, after the frame that drew it.
 */
export async function firstScreenSinceLoad({ rows, figures, pending, deadlineMs }) {
  const ready = () => {
    const shown = document.querySelector(figures);
    return document.querySelector(rows) != null && shown != null && !shown.hasAttribute('aria-busy') && !(shown.textContent ?? '').includes(pending);
  };
  for (;;) {
    const drawn = await new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      requestAnimationFrame(() => channel.port2.postMessage(null));
    });
    if (ready()) return { ms: drawn };
    if (drawn > deadlineMs) {
      const text = (document.querySelector('main')?.textContent ?? '').replace(/\s+/g, ' ').trim().slice(0, 160);
      return { error: `no first screen (a row and the key figures read) within ${Math.round(deadlineMs / 1000)} s of the load; the page shows "${text}"` };
    }
  }
}

/**
 * The floor of the first screen: reads every answer it is drawn from in parallel, parses each
 * and draws their count. Timed from the first fetch to the frame that drew the count.
 */
export async function readFirstScreen({ routes, token }) {
  const tasks = [];
  const observer = new PerformanceObserver((found) => tasks.push(...found.getEntries().map((entry) => entry.duration)));
  observer.observe({ type: 'longtask' });
  const start = performance.now();
  const read = async (route) => {
    const answer = await fetch(route, { headers: { 'X-Velmora-Api': '1', Authorization: `Bearer ${token}` } });
    if (!answer.ok) throw new Error(`${route} answered ${answer.status}`);
    return JSON.parse(await answer.text());
  };
  let answers;
  try {
    answers = await Promise.all(routes.map(read));
  } catch (error) {
    observer.disconnect();
    return { error: error.message };
  }
  document.body.textContent = String(answers.length);
  const drawn = await new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    requestAnimationFrame(() => channel.port2.postMessage(null));
  });
  // A long task reaches its observer a little after it ends.
  await new Promise((resolve) => setTimeout(resolve, 100));
  tasks.push(...observer.takeRecords().map((entry) => entry.duration));
  observer.disconnect();
  const wanted = new Set(routes.map((route) => new URL(route, location.href).href));
  const bytes = performance.getEntriesByType('resource').filter((entry) => wanted.has(entry.name)).reduce((sum, entry) => sum + entry.decodedBodySize, 0);
  return { ms: drawn - start, longest: Math.max(0, ...tasks), bytes, answers: answers.length };
}

/**
 * Sets date fields in order, as a date picker does (found by their labels), and follows the
 * frames from the last change until `drawn` is there, `totals` is not busy and both the
 * `figure` of the totals and the chart under `drawn` differ from before. Answers the ms, the
 * longest task in between and whether the totals were seen busy; `unchanged` when no field
 * took a new value.
 */
export async function setRangeAndFollow({ fields, drawn, totals, figure, deadlineMs }) {
  const textOf = (element) => (element?.textContent ?? '').replace(/\s+/g, ' ').trim();
  const figureText = () => {
    const caption = [...(document.querySelector(totals)?.querySelectorAll('p') ?? [])].find((p) => textOf(p) === figure);
    return textOf(caption?.parentElement);
  };
  const chart = () => document.querySelector(drawn)?.outerHTML;
  const inputs = fields.map(({ label }) => [...document.querySelectorAll('label')].find((l) => textOf(l) === label)?.control);
  const missing = fields.find((_, i) => !inputs[i]);
  if (missing) return { error: `no field "${missing.label}"; the page shows "${textOf(document.querySelector('main')).slice(0, 160)}"` };
  if (fields.every(({ value }, i) => inputs[i].value === value)) return { unchanged: true };

  const before = { figure: figureText(), chart: chart() };
  const tasks = [];
  const observer = new PerformanceObserver((found) => tasks.push(...found.getEntries()));
  observer.observe({ type: 'longtask' });
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  let start;
  for (const [i, { value }] of fields.entries()) {
    if (i === fields.length - 1) start = performance.now();
    setValue.call(inputs[i], value);
    inputs[i].dispatchEvent(new Event('input', { bubbles: true }));
    inputs[i].dispatchEvent(new Event('change', { bubbles: true }));
  }
  let busySeen = false;
  let end;
  for (;;) {
    end = await new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      requestAnimationFrame(() => channel.port2.postMessage(null));
    });
    const busy = document.querySelector(totals)?.hasAttribute('aria-busy') ?? true;
    busySeen ||= busy;
    const now = { figure: figureText(), chart: chart() };
    if (!busy && now.chart !== undefined && now.figure !== before.figure && now.chart !== before.chart) break;
    if (end - start > deadlineMs) {
      observer.disconnect();
      return { error: `no new "${figure}" and chart within ${Math.round(deadlineMs / 1000)} s of the change; "${figure}" shows "${now.figure}"` };
    }
  }
  await new Promise((resolve) => setTimeout(resolve, 100));
  tasks.push(...observer.takeRecords());
  observer.disconnect();
  const between = tasks.filter((task) => task.startTime + task.duration > start && task.startTime < end);
  return { ms: end - start, longest: Math.max(0, ...between.map((task) => task.duration)), busySeen, figure: figureText() };
}
