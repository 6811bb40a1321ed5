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
