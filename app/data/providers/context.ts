import { createContext, useContext, type Context } from 'react';

/** A context and its hook; the hook fails loudly when used outside its provider. */
export function stateContext<T>(hookName: string, providerName: string): [Context<T | null>, () => T] {
  const StateContext = createContext<T | null>(null);
  StateContext.displayName = providerName;
  function useState(): T {
    const value = useContext(StateContext);
    if (value === null) throw new Error(`${hookName} must be used within ${providerName}`);
    return value;
  }
  return [StateContext, useState];
}
