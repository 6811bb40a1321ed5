import { useMemo, type ReactNode } from 'react';
import type { ShopStatus } from '../settings';
import { useSingleton, type SaveOutcome } from '../useSingleton';
import { stateContext } from './context';

export interface ShopStatusValue {
  isOpen: boolean;
  /** A refused toggle shows the stored state again; the answer says why. */
  toggleShopStatus: () => Promise<SaveOutcome>;
}

const [ShopStatusContext, useShopStatus] = stateContext<ShopStatusValue>('useShopStatus', 'ShopStatusProvider');
export { useShopStatus };

// Anything but a stored false counts as open.
const openOf = (status: ShopStatus) => status.isOpen !== false;

export function ShopStatusProvider({ children }: { children: ReactNode }) {
  const [status, , { save }] = useSingleton<ShopStatus>('shop_status', { isOpen: true }, { revertOnRefusal: true });
  const value = useMemo<ShopStatusValue>(
    () => ({
      isOpen: openOf(status),
      toggleShopStatus: () => save((current) => ({ isOpen: !openOf(current) })),
    }),
    [status, save],
  );
  return <ShopStatusContext.Provider value={value}>{children}</ShopStatusContext.Provider>;
}
