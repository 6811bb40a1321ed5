/**
 * Runs `run` once the window is idle (at the latest after `timeoutMs`), or after a short timer
 * where the engine has no idle callbacks. Answers what cancels it.
 */
export function whenIdle(run: () => void, timeoutMs?: number): () => void {
  if (typeof window.requestIdleCallback === 'function') {
    const handle = window.requestIdleCallback(run, timeoutMs === undefined ? undefined : { timeout: timeoutMs });
    return () => window.cancelIdleCallback(handle);
  }
  const handle = window.setTimeout(run, Math.min(timeoutMs ?? 200, 200));
  return () => window.clearTimeout(handle);
}
