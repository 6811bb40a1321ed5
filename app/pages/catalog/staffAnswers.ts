// The Staff page's work figures as the core answers them, so that the page reads no whole table.
import { isFields, isNumber, isText, listOf } from '../../data/answerFields';
import type { Tally } from './staffFigures';

export interface StaffWorkAnswer {
  day: string;
  month: string;
  /** Jobs and takings per name as written on the rows, on the day and in the month. */
  onDay: ReadonlyMap<string, Tally>;
  inMonth: ReadonlyMap<string, Tally>;
}

const talliesOf = (value: unknown) => {
  const list = listOf(value, (item) =>
    isText(item.name) && isNumber(item.jobs) && isNumber(item.revenue) ? ([item.name, { jobs: item.jobs, revenue: item.revenue }] as const) : null,
  );
  return list === null ? null : new Map(list);
};

export function decodeStaffWorkAnswer(value: unknown): StaffWorkAnswer | null {
  if (!isFields(value) || !isText(value.day) || !isText(value.month)) return null;
  const onDay = talliesOf(value.onDay);
  const inMonth = talliesOf(value.inMonth);
  if (onDay === null || inMonth === null) return null;
  return { day: value.day, month: value.month, onDay, inMonth };
}

export const staffWorkPath = (day: string, month: string) =>
  `/api/figures/staff?day=${encodeURIComponent(day)}&month=${encodeURIComponent(month)}`;
