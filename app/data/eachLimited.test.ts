// @vitest-environment node
import { eachLimited } from './eachLimited';

describe('eachLimited', () => {
  it('keeps at most the limit under way, goes in order and carries on past failures', async () => {
    let running = 0;
    let most = 0;
    const started: number[] = [];
    await eachLimited([1, 2, 3, 4, 5, 6, 7, 8, 9, 10], 4, async (n) => {
      started.push(n);
      running += 1;
      most = Math.max(most, running);
      await new Promise((resolve) => setTimeout(resolve, n % 3));
      running -= 1;
      if (n % 2 === 0) throw new Error('refused');
    });
    expect(most).toBe(4);
    expect(started).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect(running).toBe(0);
  });

  it('settles at once for no items', async () => {
    const task = vi.fn(() => Promise.resolve());
    await eachLimited([], 4, task);
    expect(task).not.toHaveBeenCalled();
  });
});
