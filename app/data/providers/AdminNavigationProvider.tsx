import { useMemo, type ReactNode } from 'react';
import { stateContext } from './context';

export interface AdminNavigationValue {
  /** Opens the admin page of this route id. */
  navigate: (route: string) => void;
}

const [AdminNavigationContext, useAdminNavigation] = stateContext<AdminNavigationValue>(
  'useAdminNavigation',
  'AdminNavigationProvider',
);
export { useAdminNavigation };

export function AdminNavigationProvider({ navigate, children }: AdminNavigationValue & { children: ReactNode }) {
  const value = useMemo(() => ({ navigate }), [navigate]);
  return <AdminNavigationContext.Provider value={value}>{children}</AdminNavigationContext.Provider>;
}
