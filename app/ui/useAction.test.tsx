import { act, render, renderHook, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { deferred } from '../testing';
import { ToastProvider } from './Toast';
import { refusal, useAction } from './useAction';

const wrapper = ({ children }: { children: ReactNode }) => <ToastProvider>{children}</ToastProvider>;

describe('useAction', () => {
  it('lets the latest run win: an earlier answer that lands later changes nothing', async () => {
    const answers = [deferred<string>(), deferred<string>()];
    const onDone = vi.fn();
    let call = 0;
    const { result } = renderHook(() => useAction(() => answers[call++]!.promise, { onDone }), { wrapper });
    let first!: Promise<unknown>;
    let second!: Promise<unknown>;
    act(() => {
      first = result.current.run();
      second = result.current.run();
    });
    expect(result.current.busy).toBe(true);
    await act(async () => answers[1]!.resolve('second'));
    await expect(second).resolves.toEqual({ status: 'done', value: 'second' });
    expect(result.current.busy).toBe(false);
    await act(async () => answers[0]!.resolve('first'));
    await expect(first).resolves.toEqual({ status: 'stale' });
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(onDone).toHaveBeenCalledWith('second');
  });

  it('drops the answer of a run that was reset, as when another row was opened', async () => {
    const answer = deferred<{ ok: false; error: string }>();
    const onRefused = vi.fn();
    const { result } = renderHook(() => useAction(() => answer.promise, { onRefused }), { wrapper });
    act(() => void result.current.run());
    act(() => result.current.reset());
    expect(result.current.busy).toBe(false);
    await act(async () => answer.resolve(refusal('You cannot change that account’s role.')));
    expect(result.current.error).toBeNull();
    expect(onRefused).not.toHaveBeenCalled();
  });

  it.each([
    ['an answered refusal', () => Promise.resolve(refusal('Row is too large.'))],
    ['a thrown error', () => Promise.reject(new Error('Row is too large.'))],
  ])('shows the sentence of %s under the form and as a notice', async (_, action) => {
    function Save() {
      const save = useAction(action, { refusedNotice: true, doneNotice: 'Saved.' });
      return (
        <>
          <button type="button" onClick={() => void save.run()}>
            Save
          </button>
          {save.error && <p>Under the form: {save.error}</p>}
        </>
      );
    }
    render(<Save />, { wrapper });
    await act(async () => screen.getByRole('button', { name: 'Save' }).click());
    expect(screen.getByText('Under the form: Row is too large.')).toBeVisible();
    expect(screen.getByRole('alert')).toHaveTextContent('Row is too large.');
  });

  it('shows the done notice after success', async () => {
    const { result } = renderHook(() => useAction(async () => 'bill-1', { doneNotice: (id) => `Saved ${id}.` }), { wrapper });
    await act(async () => void (await result.current.run()));
    expect(screen.getByRole('status')).toHaveTextContent('Saved bill-1.');
    expect(result.current.error).toBeNull();
  });
});
