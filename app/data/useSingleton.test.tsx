import { act, renderHook, waitFor } from '@testing-library/react';
import { ownerCore } from '../testing';
import { useSingleton } from './useSingleton';

interface Status {
  isOpen?: boolean;
  note?: string;
}

async function open(stored?: Status) {
  const server = ownerCore();
  if (stored) server.singletons.set('shop_status', stored);
  const hook = renderHook(() => useSingleton<Status>('shop_status', { isOpen: true, note: 'initial' }));
  await waitFor(() => expect(hook.result.current[2].loading).toBe(false));
  return { server, ...hook };
}

describe('useSingleton', () => {
  it.each([
    [undefined, { isOpen: true, note: 'initial' }],
    [{ isOpen: false }, { isOpen: false, note: 'initial' }],
  ])('lays the stored value %j over the initial one', async (stored, shown) => {
    const { result } = await open(stored);
    expect(result.current[0]).toEqual(shown);
  });

  it('writes the whole value and keeps it when the store refuses', async () => {
    const { server, result } = await open();
    server.refuse('PUT', 403, 'You do not have permission to do that.');
    await act(async () => result.current[1]((current) => ({ ...current, isOpen: !current.isOpen })));
    expect(server.sent.at(-1)?.body).toBe('{"isOpen":false,"note":"initial"}');
    expect(result.current[0].isOpen).toBe(false);
  });

  it('keeps a value set while its one read was under way', async () => {
    const server = ownerCore();
    server.singletons.set('shop_status', { isOpen: true });
    const release = server.hold('GET');
    const { result } = renderHook(() => useSingleton<Status>('shop_status', {}));
    act(() => result.current[1]({ isOpen: false }));
    release();
    await waitFor(() => expect(result.current[2].loading).toBe(false));
    expect(result.current[0]).toEqual({ isOpen: false });
  });

  it('reads once only and drops a failed read', async () => {
    const server = ownerCore();
    server.refuse('GET', 500, 'Could not read or save data on this device.');
    const { result } = renderHook(() => useSingleton<Status>('shop_status', { isOpen: true }));
    await waitFor(() => expect(result.current[2].loading).toBe(false));
    act(() => {
      window.dispatchEvent(new Event('focus'));
      document.dispatchEvent(new Event('visibilitychange'));
    });
    expect(result.current[0]).toEqual({ isOpen: true });
    expect(server.sent).toHaveLength(1);
  });
});
