/**
 * Runs `task` for every item with at most `limit` of them under way at once, in the
 * items' order; answers when all have settled. A task that throws counts as settled.
 */
export async function eachLimited<T>(items: readonly T[], limit: number, task: (item: T) => Promise<unknown>): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const item = items[next++] as T;
      try {
        await task(item);
      } catch {
        // The task reports its own failure; the others go on.
      }
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(limit, items.length)) }, worker));
}
