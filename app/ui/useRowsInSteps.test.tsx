import { renderHook, waitFor } from '@testing-library/react';
import { FIRST_ROWS, useRowsInSteps } from './useRowsInSteps';

const LIST = Array.from({ length: 1000 }, (_, i) => i);

function steps(list: readonly number[]) {
  return renderHook(({ rows }) => useRowsInSteps(rows), { initialProps: { rows: list } });
}

describe('useRowsInSteps', () => {
  it('shows a short list whole at once', () => {
    const short = LIST.slice(0, FIRST_ROWS);
    expect(steps(short).result.current).toBe(short);
  });

  it('shows the first rows of a long list at once and then the rest, in order', async () => {
    const { result } = steps(LIST);
    expect(result.current).toEqual(LIST.slice(0, FIRST_ROWS));
    await waitFor(() => expect(result.current).toBe(LIST));
  });

  it('grows a list that shrank back in steps, but keeps a list that lost a row whole', async () => {
    const { result, rerender } = steps(LIST);
    await waitFor(() => expect(result.current).toBe(LIST));
    const lessOne = LIST.slice(1);
    rerender({ rows: lessOne });
    expect(result.current).toBe(lessOne);
    rerender({ rows: LIST.slice(0, 5) });
    expect(result.current).toHaveLength(5);
    rerender({ rows: LIST });
    expect(result.current).toEqual(LIST.slice(0, FIRST_ROWS));
    await waitFor(() => expect(result.current).toBe(LIST));
  });
});
