// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { oncePerList } from './oncePerList';

describe('oncePerList', () => {
  it('works a list out once per list and key, and again for a new list or key', () => {
    const compute = vi.fn((list: readonly number[], day?: string) => `${list.length}@${day}`);
    const figure = oncePerList(compute);
    const rows = [1, 2, 3];
    expect(figure(rows, 'mon')).toBe('3@mon');
    expect(figure(rows, 'mon')).toBe('3@mon');
    expect(compute).toHaveBeenCalledTimes(1);
    expect(figure(rows, 'tue')).toBe('3@tue');
    expect(figure([...rows, 4], 'tue')).toBe('4@tue');
    expect(compute).toHaveBeenCalledTimes(3);
  });
});
