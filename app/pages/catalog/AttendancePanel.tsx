import { CalendarCheck } from 'lucide-react';
import type { AttendanceStatus, StaffMember } from '../../data/rows';
import { formatRupees } from '../../shell/money';
import { Avatar, Card, cx, figureOr, FOCUS_RING, TextField } from '../../ui';
import { ATTENDANCE_MARKS, shortDayLabel } from './staff';
import { NO_WORK, type Tally } from './staffFigures';

export interface AttendancePanelProps {
  day: string;
  onPickDay: (day: string) => void;
  staff: readonly StaffMember[];
  marks: ReadonlyMap<string, AttendanceStatus>;
  counts: { present: number; leave: number };
  figures: ReadonlyMap<string, Tally>;
  /** The lists behind the counts and behind each member's work of the day have been read. */
  countsRead: boolean;
  figuresRead: boolean;
  onMark: (member: StaffMember, mark: AttendanceStatus) => void;
}

export function AttendancePanel({ day, onPickDay, staff, marks, counts, figures, countsRead, figuresRead, onMark }: AttendancePanelProps) {
  return (
    <Card>
      <div className="mb-4 flex flex-wrap items-end justify-between gap-3">
        <div className="min-w-0">
          <h3 className="flex items-center gap-2 text-base font-semibold text-text-primary">
            <CalendarCheck size={18} aria-hidden="true" className="text-gold-bright" />
            {`Attendance · ${shortDayLabel(day)}`}
          </h3>
          <p className="tabular mt-1 text-sm text-text-muted">{`${figureOr(countsRead, String(counts.present))} present · ${figureOr(countsRead, String(counts.leave))} on leave`}</p>
        </div>
        <TextField label="Day" labelHidden type="date" value={day} onChange={onPickDay} className="w-44" />
      </div>
      <ul className="divide-y divide-border">
        {staff.map((member) => {
          const mark = marks.get(member.id);
          const tally = figures.get(member.name) ?? NO_WORK;
          return (
            <li key={member.id} className="flex flex-col gap-3 py-3 md:flex-row md:items-center">
              <div className="flex min-w-0 flex-1 items-center gap-3">
                <Avatar name={member.name} size="sm" />
                <div className="min-w-0">
                  <p className="truncate text-sm font-semibold text-text-primary">{member.name}</p>
                  <p className="text-xs text-text-muted">
                    <span className="break-words">{member.role}</span>
                    <span aria-hidden="true" className="hidden sm:inline">
                      {' · '}
                    </span>
                    <span className="tabular block sm:inline">{`Today: ${figureOr(figuresRead, String(tally.jobs))} jobs · ${figureOr(figuresRead, formatRupees(tally.revenue))}`}</span>
                  </p>
                </div>
              </div>
              <div role="group" aria-label={`Attendance of ${member.name}`} className="grid grid-cols-4 gap-1.5 md:flex">
                {ATTENDANCE_MARKS.map((entry) => {
                  const active = entry.id === mark;
                  return (
                    <button
                      key={entry.id}
                      type="button"
                      aria-pressed={active}
                      onClick={() => onMark(member, entry.id)}
                      style={active ? { backgroundColor: entry.activeBg, color: entry.activeText, borderColor: entry.activeBg } : undefined}
                      className={cx(
                        'whitespace-nowrap rounded-lg border px-1 py-1.5 text-xs font-semibold sm:px-3',
                        !active && 'border-border-strong text-text-muted hover:bg-overlay',
                        FOCUS_RING,
                      )}
                    >
                      {entry.label}
                    </button>
                  );
                })}
              </div>
            </li>
          );
        })}
      </ul>
    </Card>
  );
}
