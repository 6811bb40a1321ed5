import type { Row } from './dataApi';
import { changeOf, onListChange, type ListStep } from './listChanges';

/**
 * A figure of a list worked out once per list: a table's list is a new array only when
 * its rows change, so a page opened again over the same rows finds the figure ready. The
 * figure may also depend on one key (today's day), kept with the latest list.
 */
export function oncePerList<L extends object, R, K = undefined>(compute: (list: L, key: K) => R): (list: L, key?: K) => R {
  const known = new WeakMap<L, { key: K; value: R }>();
  return (list, key) => {
    const hit = known.get(list);
    if (hit && Object.is(hit.key, key)) return hit.value;
    const value = compute(list, key as K);
    known.set(list, { key: key as K, value });
    return value;
  };
}

/**
 * A figure of a table's list, worked out once per list and key, that follows a small change
 * of the list instead of being worked out again: `follow` answers the figure of the new list
 * from the old one's and the step (or nothing, to work it out anew). A figure known for a
 * list follows that list's change when it happens, so that a page opened later finds it ready.
 */
export function followingList<T extends Row, R, K = undefined>(
  compute: (list: readonly T[], key: K) => R,
  follow: (figure: R, step: ListStep<T>, list: readonly T[], key: K) => R | undefined,
): (list: readonly T[], key?: K) => R {
  const known = new WeakMap<readonly T[], { key: K; value: R }>();
  const figureOf = (list: readonly T[], key: K): R => {
    const hit = known.get(list);
    if (hit && Object.is(hit.key, key)) return hit.value;
    const change = changeOf(list);
    const from = change && known.get(change.before);
    const followed = change && from && Object.is(from.key, key) ? follow(from.value, change.step, list, key) : undefined;
    const value = followed === undefined ? compute(list, key) : followed;
    known.set(list, { key, value });
    return value;
  };
  // Only a change the figure can follow is taken at once; any other waits until asked for.
  onListChange((before, after) => {
    const from = known.get(before as readonly T[]);
    const change = from && !known.has(after as readonly T[]) ? changeOf(after as readonly T[]) : undefined;
    const followed = from && change ? follow(from.value, change.step, after as readonly T[], from.key) : undefined;
    if (from && followed !== undefined) known.set(after as readonly T[], { key: from.key, value: followed });
  });
  return (list, key) => figureOf(list, key as K);
}
