// One opening of the app with a remembered session: a reload, timed from its navigation start
// to the first screen drawn and to the main thread and the network quiet.
import { FIRST_SCREEN } from './pages.mjs';
import { firstScreenSinceLoad, openingSoFar, watchOpening } from './probes.mjs';

const QUIET_MS = 1000;

/**
 * Reloads `page` and answers { firstScreen, quiet, longest, apiBytes, apiAnswers } (ms since the
 * navigation start, bytes of the /api/ answer bodies read until quiet), or { error }.
 * `inPage(what, probe, arg)` and `step(what, work)` give each call its time-out.
 */
export async function measureOpening(page, cdp, { inPage, step, waitMs }) {
  // Requests still open hold the quiet back; the page cannot see those.
  const open = new Set();
  const started = (request) => open.add(request);
  const done = (request) => open.delete(request);
  page.on('request', started);
  page.on('requestfinished', done);
  page.on('requestfailed', done);
  await cdp.send('Page.enable');
  const { identifier } = await cdp.send('Page.addScriptToEvaluateOnNewDocument', { source: `(${watchOpening})()` });
  try {
    await step('reloading the app', () => page.reload({ waitUntil: 'commit' }));
    const shown = await inPage('the first screen after the reload', firstScreenSinceLoad, { ...FIRST_SCREEN, deadlineMs: waitMs });
    if (shown.error) return { error: shown.error };
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      const seen = await inPage('watching the opening', openingSoFar);
      if (seen.error) return { error: seen.error };
      const quietFrom = Math.max(shown.ms, seen.lastEnd);
      const quiet = open.size === 0 && seen.now - quietFrom >= QUIET_MS;
      if (quiet || seen.now > waitMs) {
        const answers = seen.answers.filter((answer) => answer.end <= quietFrom);
        return {
          firstScreen: shown.ms,
          quiet: quiet ? quietFrom : undefined,
          longest: Math.max(0, ...seen.tasks.filter((task) => task.start < quietFrom).map((task) => task.ms)),
          apiBytes: answers.reduce((sum, answer) => sum + answer.bytes, 0),
          apiAnswers: answers.length,
          error: quiet ? undefined : `the main thread or the network was still busy ${Math.round(waitMs / 1000)} s after the reload`,
        };
      }
    }
  } finally {
    await cdp.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
    page.off('request', started);
    page.off('requestfinished', done);
    page.off('requestfailed', done);
  }
}
