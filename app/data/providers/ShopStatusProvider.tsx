import { useMemo, type ReactNode } from 'react';
import type { ShopStatus } from '../settings';
import { useSingleton } from '../useSingleton';
import { stateContext } from './context';

export interface ShopStatusValue {
  isOpen: boolean;
  toggleShopStatus: () => void;
}

const [ShopStatusContext, useShopStatus] = stateContext<ShopStatusValue>('useShopStatus', 'ShopStatusProvider');
export { useShopStatus };

// Anything but a stored false counts as open.
const openOf = (status: ShopStatus) => status.isOpen !== false;

export function ShopStatusProvider({ children }: { children: ReactNode }) {
  const [status, set] = useSingleton<ShopStatus>('shop_status', { isOpen: true });
  const value = useMemo<ShopStatusValue>(
    () => ({
      isOpen: openOf(status),
      toggleShopStatus: () => set((current) => ({ isOpen: !openOf(current) })),
    }),
    [status, set],
  );
  return <ShopStatusContext.Provider value={value}>{children}</ShopStatusContext.Provider>;
}
