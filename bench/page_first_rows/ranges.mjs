// The Reports page's custom ranges: from the last date field set to the chart and totals drawn
// over the new range.
import { NAV, REPORTS, firstOpenList, reportRanges } from './pages.mjs';
import { setRangeAndFollow } from './probes.mjs';

/**
 * Opens Reports, chooses the custom range and times each range `runs` times, each time from a
 * range of today alone, so that the figures drawn always change. Fills `run.ranges`.
 * `follow`, `inPage` and `quiet` are the app run's calls into the page.
 */
export async function measureRanges(run, { follow, inPage, quiet, today, runs, waitMs }) {
  const opened = await follow('opening Reports', { button: { scope: NAV, label: REPORTS.nav }, list: firstOpenList(REPORTS.nav), scroll: false });
  if (opened.error) return run.problems.push(`Reports ranges: ${opened.error}`);
  await quiet(500);
  const custom = await follow('choosing the custom range', { button: { scope: REPORTS.period, label: REPORTS.custom, samePage: true } });
  if (custom.error) return run.problems.push(`Reports ranges: ${custom.error}`);
  await quiet(500);

  const ranges = reportRanges(today);
  run.ranges = ranges.map((range) => ({ ...range, ms: [], longest: [], busySeen: false }));
  const set = (what, start, end) =>
    inPage(what, setRangeAndFollow, {
      fields: [{ label: REPORTS.end, value: end }, { label: REPORTS.start, value: start }],
      drawn: REPORTS.drawn, totals: REPORTS.totals, figure: REPORTS.figure, deadlineMs: waitMs,
    });
  for (let turn = 0; turn < runs; turn += 1) {
    for (const figures of run.ranges) {
      const back = await set('a range of today alone', today, today);
      if (back.error) {
        run.problems.push(`Reports range of today alone: ${back.error}`);
        continue;
      }
      await quiet(500);
      const timed = await set(`a range of ${figures.label}`, figures.first, figures.last);
      if (timed.error || timed.unchanged) run.problems.push(`Reports range of ${figures.label}, run ${turn + 1}: ${timed.error ?? 'the fields already held it'}`);
      else {
        figures.ms.push(timed.ms);
        figures.longest.push(timed.longest);
        figures.busySeen ||= timed.busySeen;
      }
      await quiet(500);
    }
  }
}
