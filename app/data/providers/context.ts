import { createContext, useContext, useEffect, type Context } from 'react';

/** A provider whose list is read only once a screen asks for it hands over how to ask. */
export interface OnDemand {
  demand?: () => void;
}

/**
 * A context and its hooks; each fails loudly when used outside its provider. The first hook
 * asks for the provider's list, since its caller shows it; the second only reaches the
 * operations, for a caller that writes without showing the list.
 */
export function stateContext<T>(
  hookName: string,
  providerName: string,
): [Context<T | null>, () => T, () => T] {
  const StateContext = createContext<T | null>(null);
  StateContext.displayName = providerName;
  function useOperations(): T {
    const value = useContext(StateContext);
    if (value === null) throw new Error(`${hookName} must be used within ${providerName}`);
    return value;
  }
  function useState(): T {
    const value = useContext(StateContext);
    const demand = (value as (T & OnDemand) | null)?.demand;
    useEffect(() => demand?.(), [demand]);
    if (value === null) throw new Error(`${hookName} must be used within ${providerName}`);
    return value;
  }
  return [StateContext, useState, useOperations];
}

/** How to ask a provider for its list without showing it now: for a form that will need it. */
export function demandOf(value: object): (() => void) | undefined {
  return (value as OnDemand).demand;
}
