// Memory of one page: its renderer's proportional set size, the JS heap after a collection and
// the DOM nodes. Other programs' browsers run on the same machine, so only chromium processes
// started by this process count, and the benchmark keeps one page open at a time.
import { readdirSync, readFileSync } from 'node:fs';

function children() {
  const byParent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // The command name may hold spaces and brackets: the parent pid follows its closing bracket.
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!byParent.has(parent)) byParent.set(parent, []);
      byParent.get(parent).push(Number(name));
    } catch {
      // A process that ended meanwhile.
    }
  }
  return byParent;
}

function descendants(root) {
  const byParent = children();
  const found = [];
  const queue = [root];
  while (queue.length > 0) {
    for (const child of byParent.get(queue.shift()) ?? []) {
      found.push(child);
      queue.push(child);
    }
  }
  return found;
}

function pssMb(pid) {
  try {
    return Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0) / 1024;
  } catch {
    return undefined; // ended meanwhile
  }
}

/**
 * The renderers of web pages started by this process (not those of chromium's own interface),
 * by pid.
 */
export function rendererPids() {
  const found = new Set();
  for (const pid of descendants(process.pid)) {
    try {
      const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (args.includes('--type=renderer') && !args.includes('--top-chrome-webui') && !args.includes('--extension-process')) found.add(pid);
    } catch {
      // A process that ended meanwhile.
    }
  }
  return found;
}

/**
 * The renderer of the one page open: the largest renderer of web pages, as chromium's spare
 * renderer (kept ready for the next page) holds nothing drawn. A navigation may move a page to
 * another renderer, so it is looked up when measured.
 */
export function pageRenderer() {
  let largest;
  for (const pid of rendererPids()) {
    const mb = pssMb(pid);
    if (mb !== undefined && (!largest || mb > largest.mb)) largest = { pid, mb };
  }
  return largest;
}

/** Waits (up to `ms`) until the process `pid` has ended. */
export async function ended(pid, ms = 5000) {
  const until = Date.now() + ms;
  while (pssMb(pid) !== undefined && Date.now() < until) await new Promise((resolve) => setTimeout(resolve, 50));
  return pssMb(pid) === undefined;
}

/** Renderer PSS, JS heap after a full collection (MB) and DOM nodes of the one page open, behind `cdp`. */
export async function pageMemory(cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const metric = (name) => metrics.find((m) => m.name === name)?.value ?? 0;
  return { pss: pageRenderer()?.mb, heap: metric('JSHeapUsedSize') / 1048576, nodes: metric('Nodes') };
}

/** Every process this one started, deepest last: what is left to end when a browser hangs. */
export function startedProcesses() {
  return descendants(process.pid);
}
