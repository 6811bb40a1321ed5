// Each mobile's last visit as the core answers it, so that the Offers page reads no
// appointments of its own.
import { isFields, isText, listOf } from '../../data/answerFields';
import type { LastVisit } from './offers';

export const LAST_VISITS_PATH = '/api/figures/last-visits';

/** The visits as lastVisitByMobile maps them, in the core's order; null for any other shape. */
export function decodeLastVisits(value: unknown): Map<string, LastVisit> | null {
  if (!isFields(value)) return null;
  const visits = listOf(value.visits, ({ mobile, last, name }) =>
    isText(mobile) && isText(last) && isText(name) ? ([mobile, { last, name }] as const) : null,
  );
  return visits === null ? null : new Map(visits);
}
