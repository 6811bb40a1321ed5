// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { noteListChange, sortedAfterStep, stepBetween, type ListStep } from './listChanges';
import { followingList } from './oncePerList';

interface Item {
  id: string;
  day: string;
}

const item = (id: string, day = '2026-01-01'): Item => ({ id, day });
const a = item('a', '2026-01-03');
const b = item('b', '2026-01-01');
const c = item('c', '2026-01-02');
const d = item('d', '2026-01-01');
const LIST = [a, b, c, d];
const laterFirst = (x: Item, y: Item) => (x.day < y.day ? 1 : x.day > y.day ? -1 : 0);
const sortedLaterFirst = (list: readonly Item[]) => [...list].sort(laterFirst);

// Each step applied as the table applies it: drop, replace in place, append.
function applied(list: readonly Item[], step: ListStep<Item>): Item[] {
  const swap = new Map(step.replaced);
  return [...list.filter((row) => !step.removed.includes(row)).map((row) => swap.get(row) ?? row), ...step.appended];
}

const CHANGES: [string, Item[], boolean][] = [
  ['nothing', [...LIST], true],
  ['one appended', [...LIST, item('e', '2026-01-01')], true],
  ['two appended of a day already held', [...LIST, item('e', '2026-01-02'), item('f', '2026-01-02')], true],
  ['one replaced on its day', [a, { ...b }, c, d], true],
  ['one replaced on another day', [a, { ...b, day: '2026-01-09' }, c, d], true],
  ['one removed', [a, c, d], true],
  ['the first and the last removed', [b, c], true],
  ['removed and appended again', [a, c, d, { ...b }], true],
  ['one put in before kept rows', [a, item('e'), b, c, d], false],
  ['the order turned round', [d, c, b, a], true],
  ['a row put in between, others changed on both sides', [{ ...a }, item('e'), b, { ...c }, d], false],
  ['every row new', LIST.map((row) => ({ ...row })), true],
  ['many new rows', Array.from({ length: 400 }, (_, i) => item(`n${i}`)), false],
];

describe('stepBetween', () => {
  it.each(CHANGES)('after %s, answers a step that gives the new list, or none', (_, after, small) => {
    const step = stepBetween(LIST, after);
    expect(step !== undefined).toBe(small);
    if (step) expect(applied(LIST, step)).toEqual(after);
  });
});

describe('sortedAfterStep', () => {
  it.each(CHANGES)('after %s, sorts as a fresh stable sort, or answers nothing', (_, after) => {
    const step = stepBetween(LIST, after);
    const followed = step && sortedAfterStep(sortedLaterFirst(LIST), step, laterFirst);
    if (followed) expect(followed).toEqual(sortedLaterFirst(after));
    // Only a row that moved to another day needs a fresh sort.
    if (step) expect(followed === undefined).toBe(step.replaced.some(([old, next]) => old.day !== next.day));
  });
});

describe('followingList', () => {
  function figure() {
    const compute = vi.fn((list: readonly Item[]) => sortedLaterFirst(list));
    const follow = vi.fn((sorted: Item[], step: ListStep<Item>) => sortedAfterStep(sorted, step, laterFirst));
    return { compute, follow, sorted: followingList(compute, follow) };
  }

  it('follows a noted change at once, and works out anew what it cannot follow', () => {
    const { compute, follow, sorted } = figure();
    const first = [...LIST];
    sorted(first);
    const second = [...first, item('e', '2026-01-02')];
    noteListChange(first, second);
    expect(follow).toHaveBeenCalledTimes(1);
    expect(sorted(second)).toEqual(sortedLaterFirst(second));
    const third = second.map((row) => (row.id === 'a' ? { ...row, day: '2025-12-31' } : row));
    noteListChange(second, third);
    expect(compute).toHaveBeenCalledTimes(1);
    expect(sorted(third)).toEqual(sortedLaterFirst(third));
    expect(compute).toHaveBeenCalledTimes(2);
  });

  it('takes no change of a list it never worked out, and no step of a key it was not asked for', () => {
    const { compute, follow, sorted } = figure();
    const first = [...LIST];
    const second = [...first, item('e')];
    noteListChange(first, second);
    expect(follow).not.toHaveBeenCalled();
    const keyed = followingList((list: readonly Item[], day: string) => list.filter((row) => row.day === day).length, (n) => n + 1);
    keyed(second, '2026-01-01');
    const third = [...second, item('f')];
    noteListChange(second, third);
    expect(keyed(third, '2026-01-02')).toBe(1);
    expect(sorted(third)).toEqual(sortedLaterFirst(third));
    expect(compute).toHaveBeenCalledTimes(1);
  });
});
