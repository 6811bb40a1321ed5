import { useEffect, useState } from 'react';

/** More than a tall window's worth of rows, so the first screen is whole at once. */
export const FIRST_ROWS = 40;
/** The fewest rows added per step after the first screen. */
export const ROWS_PER_STEP = 150;

/**
 * The first rows of a long list at once and the rest a step at a time, each step after
 * the window has drawn the one before, so that a table of thousands of rows shows its
 * top at once and stays answering while the rest arrive. A list that shrank, such as a
 * search that is then cleared, grows back in steps too.
 */
export function useRowsInSteps<T>(rows: readonly T[], first = FIRST_ROWS, fewest = ROWS_PER_STEP): readonly T[] {
  const [limit, setLimit] = useState(first);
  // Follows a list that shrank, so that what comes back grows in steps again.
  const fitted = Math.max(first, Math.min(limit, rows.length));
  if (fitted !== limit) setLimit(fitted);
  const more = rows.length > fitted;

  useEffect(() => {
    if (!more) return;
    let timer: number | undefined;
    // The timer runs after the frame that the frame callback precedes has been drawn.
    const frame = requestAnimationFrame(() => {
      // Each step doubles what is shown: every step lays the whole table out again, so a
      // long list comes in a few steps, the first of them short.
      timer = window.setTimeout(() => setLimit((current) => current + Math.max(fewest, current)), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== undefined) window.clearTimeout(timer);
    };
  }, [more, fitted, fewest]);

  return more ? rows.slice(0, fitted) : rows;
}
