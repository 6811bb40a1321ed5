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
  const rowsOf = (element) => [...element.querySelectorAll('[aria-rowindex], [aria-posinset]')];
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
