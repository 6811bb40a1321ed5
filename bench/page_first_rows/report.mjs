// One readable table per span and slowdown, the goals beside the figures.

export const GOALS = { lastOverFloor: 1.5, rereadLongestMs: 100, pssOverFloor: 2, firstOpenMs: 100 };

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

  const clickWidths = [28, 7, 7, 7, 7, 10, 26];
  lines.push('');
  lines.push(row(['Click to rows', 'rows', 'first', 'last', 'floor', 'last/floor', `goal: last ≤ ${GOALS.lastOverFloor}x floor`], clickWidths));
  for (const page of run.pages) {
    const floor = median(run.floors[page.floor]?.ms ?? []);
    const last = median(page.last);
    const ratio = ratioOf(last, floor);
    lines.push(row([page.name, count(page.rows), fixed(median(page.first)), fixed(last), fixed(floor), times(ratio),
      verdict(ratio === undefined ? undefined : ratio <= GOALS.lastOverFloor)], clickWidths));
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
    lines.push(row(['Re-read after one outside bill', 'longest', 'total', 'tasks', `goal: longest < ${GOALS.rereadLongestMs} ms`], rereadWidths));
  }
  for (const reread of run.rereads) {
    lines.push(row([`with ${reread.page} open`, fixed(reread.longest), fixed(reread.total), fixed(reread.count),
      verdict(reread.longest === undefined ? undefined : reread.longest < GOALS.rereadLongestMs)], rereadWidths));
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
      return { name: page.name, rows: page.rows, firstMs: median(page.first), lastMs: last, floorTable: page.floor, floorMs: floor,
        lastOverFloor: ratioOf(last, floor), runs: { firstMs: page.first, lastMs: page.last } };
    }),
    firstScreenMs: run.firstScreen,
    firstOpens: run.firstOpens.map(({ page, content, fallbackSeen }) => ({ page, contentMs: content, fallbackSeen })),
    rereads: run.rereads.map(({ page, longest, total, count: n }) => ({ page, longestMs: longest, totalMs: total, tasks: n })),
    floors: Object.fromEntries(Object.entries(run.floors).map(([table, f]) => [table, { rows: f.rows, drawMs: median(f.ms), readMs: median(f.readMs), runs: f }])),
    memory: { app: run.memory.app, floorWorst: worst, floorByTable: run.memory.floorByTable, pssOverFloor: ratioOf(run.memory.app?.pss, worst?.pss) },
    goals: GOALS,
    problems: run.problems,
    ended: run.ended,
  };
}
