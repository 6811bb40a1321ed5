import { describe, expect, it } from 'vitest';
import type { Appointment } from '../../data/rows/appointments';
import { dayHead, withDayHeads } from './confirmationDays';

const today = '2026-12-17';

describe('the day heads of the confirmation list', () => {
  it.each([
    ['today', '2026-12-17', 'Today'],
    ['the next day', '2026-12-18', 'Tomorrow'],
    ['a later day this year', '2026-12-19', 'Saturday, 19 December'],
    ['a day of next year', '2027-01-01', 'Friday, 1 January 2027'],
    ['yesterday', '2026-12-16', 'Earlier'],
    ['last year', '2025-12-18', 'Earlier'],
    ['no date', '', 'Earlier'],
    ['a text that is no day', 'soon', 'Earlier'],
  ])('heads %s as %s', (_, date, head) => {
    expect(dayHead(date, today)).toBe(head);
  });

  it('heads the next day across the turn of a month and a year', () => {
    expect(dayHead('2027-01-01', '2026-12-31')).toBe('Tomorrow');
    expect(dayHead('2026-03-01', '2026-02-28')).toBe('Tomorrow');
  });

  it('puts one head before each run of a day, and one "Earlier" before the whole past', () => {
    const row = (id: string, date: string) => ({ id, date }) as Appointment;
    const rows = [row('a', today), row('b', today), row('c', '2026-12-18'), row('d', '2026-12-21'), row('e', '2026-12-16'), row('f', '2026-11-02')];
    expect(withDayHeads(rows, today).map((entry) => (entry.kind === 'day' ? entry.head : `${entry.row.id}@${entry.index}`))).toEqual([
      'Today', 'a@0', 'b@1', 'Tomorrow', 'c@2', 'Monday, 21 December', 'd@3', 'Earlier', 'e@4', 'f@5',
    ]);
  });
});
