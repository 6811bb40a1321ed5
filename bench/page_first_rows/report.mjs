// One readable table per span and slowdown, the goals beside the figures.

export const GOALS = {
  lastOverFloor: 1.5,
  // A list's last row drawn within so many ms of the click, by the list's name.
  lastMs: { 'Dashboard: confirmations': 300 },
  // No task over this while a page re-reads after an outside bill.
  rereadLongestMs: 50,
  pssOverFloor: 2,
  firstOpenMs: 100,
  // The opening with a remembered session at 1x: first screen drawn within, and no task as long as.
  openingFirstScreenMs: 1000,
  openingLongestMs: 100,
  // The same opening under the 4x throttle: quiet within, with no task over.
  throttledQuietMs: 3000,
  throttledLongestMs: 200,
  rangeDrawnMs: 200,
};

/** The opening's goals at this slowdown (each met or not), undefined where none applies. */
export function openingGoals(slowdown, { firstScreen, quiet, longest }) {
  const met = (value, ok) => (value === undefined ? undefined : ok);
  if (slowdown === 1) {
    return {
      firstScreen: met(firstScreen, firstScreen <= GOALS.openingFirstScreenMs),
      longestTask: met(longest, longest < GOALS.openingLongestMs),
      quiet: undefined,
    };
  }
  if (slowdown === 4) {
    return { firstScreen: undefined, longestTask: met(longest, longest <= GOALS.throttledLongestMs), quiet: met(quiet, quiet <= GOALS.throttledQuietMs) };
  }
  return { firstScreen: undefined, longestTask: undefined, quiet: undefined };
}

export const median = (values) => {
  const sorted = values.filter((v) => typeof v === 'number').sort((a, b) => a - b);
  if (sorted.length === 0) return undefined;
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const fixed = (value, digits = 0) => (typeof value === 'number' ? value.toFixed(digits) : '-');
const ratioOf = (value, floor) => (typeof value === 'number' && floor > 0 ? value / floor : undefined);
const times = (ratio) => (ratio === undefined ? '-' : `${ratio.toFixed(2)}x`);
const verdict = (met) => (met === undefined ? '-' : met ? 'met' : 'MISSED');
const count = (n) => (typeof n === 'number' ? n.toLocaleString('en-US') : '-');
const megabytes = (bytes) => (typeof bytes === 'number' ? (bytes / 1048576).toFixed(2) : '-');

/** The medians of the openings, and of the floor of the first screen. */
function openingFigures(run) {
  const of = (key) => median(run.openings.map((opening) => opening[key]));
  const app = { firstScreen: of('firstScreen'), quiet: of('quiet'), longest: of('longest'), apiBytes: of('apiBytes'), apiAnswers: of('apiAnswers') };
  const reads = run.firstReads;
  const floor = { ms: median(reads?.ms ?? []), longest: median(reads?.longest ?? []), bytes: reads?.bytes, answers: reads?.answers };
  return { app, floor, met: openingGoals(run.slowdown, app) };
}

function row(cells, widths) {
  return cells.map((cell, i) => (i === 0 ? String(cell).padEnd(widths[0]) : String(cell).padStart(widths[i]))).join('  ');
}

function seededLine({ counts, bookingsToday, bookingsAhead, billsToday, billDays }) {
  return (
    `${count(counts.customers)} customers, ${count(counts.appointments)} appointments (${bookingsToday} today, ${bookingsAhead} in the next two days), ` +
    `${count(counts.bills)} bills from ${billDays[0]} to ${billDays[1]} (${billsToday} today), ${count(counts.whatsapp_log)} WhatsApp messages, ` +
    `${count(counts.expenses)} expenses, ${count(counts._audit)} activity-log entries, ${counts.staff} staff, ${counts.services} services`
  );
}

/** The figures of one run as text lines; a run that ended early prints what it has. */
export function runLines(run) {
  const lines = [];
  lines.push(`== ${run.years} year(s), CPU ${run.slowdown}x slower, median of ${run.runs} run(s); ms from the click, each taken after the frame that drew it`);
  if (run.seeded) lines.push(`   seeded: ${seededLine(run.seeded)}`);

  const clickWidths = [28, 7, 7, 7, 7, 10, 26, 18];
  lines.push('');
  lines.push(row(['Click to rows', 'rows', 'first', 'last', 'floor', 'last/floor', `goal: last ≤ ${GOALS.lastOverFloor}x floor`, 'goal: last ≤ ms'], clickWidths));
  for (const page of run.pages) {
    const floor = median(run.floors[page.floor]?.ms ?? []);
    const last = median(page.last);
    const ratio = ratioOf(last, floor);
    const within = GOALS.lastMs[page.name];
    lines.push(row([page.name, count(page.rows), fixed(median(page.first)), fixed(last), fixed(floor), times(ratio),
      verdict(ratio === undefined ? undefined : ratio <= GOALS.lastOverFloor),
      within === undefined ? '' : `≤ ${within}: ${verdict(last === undefined ? undefined : last <= within)}`], clickWidths));
  }

  const openWidths = [36, 8, 9, 22];
  if (run.firstScreen !== undefined || run.firstOpens.length > 0) lines.push('');
  if (run.firstScreen !== undefined || run.firstOpens.length > 0) {
    lines.push(row(['First open after start', 'content', 'fallback', `goal: under ${GOALS.firstOpenMs} ms`], openWidths));
  }
  if (run.firstScreen !== undefined) lines.push(row(['Dashboard (first screen, from load)', fixed(run.firstScreen), '-', '-'], openWidths));
  for (const open of run.firstOpens) {
    lines.push(row([open.page, fixed(open.content), open.error ? '-' : open.fallbackSeen ? 'SEEN' : 'no',
      verdict(open.content === undefined ? undefined : open.content < GOALS.firstOpenMs && !open.fallbackSeen)], openWidths));
  }

  const rereadWidths = [36, 8, 8, 6, 28];
  if (run.rereads.length > 0) {
    lines.push('');
    lines.push(row(['Re-read after one outside bill', 'longest', 'total', 'tasks', `goal: no task over ${GOALS.rereadLongestMs} ms`], rereadWidths));
  }
  for (const reread of run.rereads) {
    lines.push(row([`with ${reread.page} open`, fixed(reread.longest), fixed(reread.total), fixed(reread.count),
      verdict(reread.longest === undefined ? undefined : reread.longest <= GOALS.rereadLongestMs)], rereadWidths));
  }

  if (run.openings.length > 0 || run.firstReads) {
    const { app, floor, met } = openingFigures(run);
    const goal = (ok, text) => (ok === undefined ? '-' : `${text}: ${verdict(ok)}`);
    const openingWidths = [44, 8, 8, 9, 30];
    lines.push('');
    lines.push(row(['Opening, remembered session (ms from reload)', 'app', 'floor', 'app/floor', 'goal'], openingWidths));
    lines.push(row(['first screen drawn (floor: from first fetch)', fixed(app.firstScreen), fixed(floor.ms), times(ratioOf(app.firstScreen, floor.ms)),
      goal(met.firstScreen, `≤ ${GOALS.openingFirstScreenMs} ms at 1x`)], openingWidths));
    const longestGoal = run.slowdown === 4 ? `≤ ${GOALS.throttledLongestMs} ms at 4x` : `< ${GOALS.openingLongestMs} ms at 1x`;
    lines.push(row(['longest task until quiet', fixed(app.longest), fixed(floor.longest), times(ratioOf(app.longest, floor.longest)), goal(met.longestTask, longestGoal)], openingWidths));
    lines.push(row(['main thread and network quiet', fixed(app.quiet), '-', '-', goal(met.quiet, `≤ ${GOALS.throttledQuietMs} ms at 4x`)], openingWidths));
    lines.push(row(['/api/ answers read until quiet (MB)', megabytes(app.apiBytes), megabytes(floor.bytes), times(ratioOf(app.apiBytes, floor.bytes)), ''], openingWidths));
    lines.push(row(['/api/ answers read until quiet (count)', count(app.apiAnswers), count(floor.answers), '', ''], openingWidths));
    if (run.firstReads) {
      lines.push(`   the floor reads ${run.firstReads.routes.join(', ') || 'nothing'}` +
        (run.firstReads.leftOut.length > 0 ? `; left out, as the server answers 404: ${run.firstReads.leftOut.join(', ')}` : ''));
    }
  }

  if (run.ranges.length > 0) {
    const rangeWidths = [50, 10, 10, 7, 8, 5, 18];
    lines.push('');
    lines.push(row(['Reports custom range (ms from the last field set)', 'from', 'to', 'drawn', 'longest', 'busy', `goal: ≤ ${GOALS.rangeDrawnMs} ms`], rangeWidths));
    for (const range of run.ranges) {
      const drawn = median(range.ms);
      lines.push(row([range.label, range.first, range.last, fixed(drawn), fixed(median(range.longest)), range.busySeen ? 'seen' : 'no',
        verdict(drawn === undefined ? undefined : drawn <= GOALS.rangeDrawnMs)], rangeWidths));
    }
  }

  const app = run.memory.app;
  const worst = run.memory.floorWorst;
  const memoryWidths = [28, 9, 22, 10, 20];
  if (app || worst) {
    lines.push('');
    lines.push(row(['Memory after every page', 'app', `floor (worst: ${worst?.table ?? '-'})`, 'app/floor', `goal: ≤ ${GOALS.pssOverFloor}x floor`], memoryWidths));
    const pssRatio = ratioOf(app?.pss, worst?.pss);
    lines.push(row(['renderer PSS (MB)', fixed(app?.pss), fixed(worst?.pss), times(pssRatio), verdict(pssRatio === undefined ? undefined : pssRatio <= GOALS.pssOverFloor)], memoryWidths));
    // The floor keeps its rows in the DOM, not in JS: only the renderer's whole memory compares.
    lines.push(row(['JS heap after GC (MB)', fixed(app?.heap, 1), fixed(worst?.heap, 1), '', ''], memoryWidths));
    lines.push(row(['DOM nodes', count(app?.nodes), count(worst?.nodes), '', ''], memoryWidths));
  }
  const floorWidths = [28, 9, 7, 7, 9, 9, 9];
  const floorTables = Object.entries(run.floors);
  if (floorTables.length > 0) {
    lines.push('');
    lines.push(row(['Floor, one bare page a table', 'rows', 'read', 'draw', 'PSS MB', 'heap MB', 'nodes'], floorWidths));
    for (const [table, floor] of floorTables) {
      const memory = run.memory.floorByTable[table];
      lines.push(row([table, count(floor.rows), fixed(median(floor.readMs)), fixed(median(floor.ms)), fixed(memory?.pss), fixed(memory?.heap, 1), count(memory?.nodes)], floorWidths));
    }
  }

  if (run.problems.length > 0) {
    lines.push('');
    lines.push('Problems:');
    for (const problem of run.problems) lines.push(`   ${problem}`);
  }
  if (run.ended) lines.push(`ENDED EARLY: ${run.ended}`);
  return lines;
}

/** The same figures for machines: medians, ratios and whether each goal is met. */
export function runSummary(run) {
  const worst = run.memory.floorWorst;
  return {
    years: run.years,
    slowdown: run.slowdown,
    runs: run.runs,
    seeded: run.seeded,
    pages: run.pages.map((page) => {
      const floor = median(run.floors[page.floor]?.ms ?? []);
      const last = median(page.last);
      const within = GOALS.lastMs[page.name];
      return { name: page.name, rows: page.rows, firstMs: median(page.first), lastMs: last, floorTable: page.floor, floorMs: floor,
        lastOverFloor: ratioOf(last, floor), lastWithinGoal: within === undefined || last === undefined ? undefined : last <= within,
        runs: { firstMs: page.first, lastMs: page.last } };
    }),
    firstScreenMs: run.firstScreen,
    firstOpens: run.firstOpens.map(({ page, content, fallbackSeen }) => ({ page, contentMs: content, fallbackSeen })),
    rereads: run.rereads.map(({ page, longest, total, count: n }) => ({ page, longestMs: longest, totalMs: total, tasks: n, met: longest <= GOALS.rereadLongestMs })),
    opening: openingSummary(run),
    reportRanges: run.ranges.map((range) => {
      const drawn = median(range.ms);
      return { label: range.label, years: range.years, first: range.first, last: range.last, drawnMs: drawn, longestTaskMs: median(range.longest),
        busySeen: range.busySeen, met: drawn === undefined ? undefined : drawn <= GOALS.rangeDrawnMs, runs: { drawnMs: range.ms, longestTaskMs: range.longest } };
    }),
    floors: Object.fromEntries(Object.entries(run.floors).map(([table, f]) => [table, { rows: f.rows, drawMs: median(f.ms), readMs: median(f.readMs), runs: f }])),
    memory: { app: run.memory.app, floorWorst: worst, floorByTable: run.memory.floorByTable, pssOverFloor: ratioOf(run.memory.app?.pss, worst?.pss) },
    goals: GOALS,
    problems: run.problems,
    ended: run.ended,
  };
}

function openingSummary(run) {
  const { app, floor, met } = openingFigures(run);
  return {
    firstScreenMs: app.firstScreen, quietMs: app.quiet, longestTaskMs: app.longest, apiBytes: app.apiBytes, apiAnswers: app.apiAnswers,
    floor: { routes: run.firstReads?.routes, leftOut: run.firstReads?.leftOut, readMs: floor.ms, longestTaskMs: floor.longest, bytes: floor.bytes,
      runs: { readMs: run.firstReads?.ms, longestTaskMs: run.firstReads?.longest } },
    firstScreenOverFloor: ratioOf(app.firstScreen, floor.ms),
    longestTaskOverFloor: ratioOf(app.longest, floor.longest),
    met,
    runs: run.openings,
  };
}
