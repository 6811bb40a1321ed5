import { getHost } from './host';

export type Platform = 'windows' | 'web';

/** Asked anew each time: the bridge is the only sign of the desktop. */
export function platform(): Platform {
  return getHost() ? 'windows' : 'web';
}
