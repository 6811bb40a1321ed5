import { Pencil, Trash2 } from 'lucide-react';
import type { StaffMember, StaffStatus } from '../../data/rows';
import { formatRupees } from '../../shell/money';
import { Avatar, FOCUS_RING, IconButton, cx } from '../../ui';
import { STAFF_STATUS_OPTIONS, staffStatusOption } from './staff';

export interface StaffCardProps {
  member: StaffMember;
  onStatus: (status: StaffStatus) => void;
  onEdit: () => void;
  onDelete: () => void;
}

export function StaffCard({ member, onStatus, onEdit, onDelete }: StaffCardProps) {
  const status = staffStatusOption(member.status);
  const salary = member.salary ?? 0;
  return (
    <article aria-label={member.name} className="flex min-w-0 items-start gap-3 rounded-2xl border border-border bg-surface p-4">
      <Avatar name={member.name} size="sm" />
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <h3 className="truncate text-sm font-semibold text-text-primary" title={member.name}>
          {member.name}
        </h3>
        <p className="truncate text-xs text-text-muted">{member.role}</p>
        {salary !== 0 && <p className="tabular text-xs text-text-secondary">{`${formatRupees(salary)}/mo`}</p>}
        <select
          aria-label={`Status of ${member.name}`}
          value={status.id}
          onChange={(event) => onStatus(event.target.value as StaffStatus)}
          style={{ backgroundColor: status.bg, color: status.text }}
          className={cx('mt-1 w-fit cursor-pointer rounded-full border-0 px-3 py-1 text-xs font-semibold', FOCUS_RING)}
        >
          {STAFF_STATUS_OPTIONS.map((option) => (
            <option key={option.id} value={option.id}>
              {option.label}
            </option>
          ))}
        </select>
      </div>
      <div className="-mr-1 -mt-1 flex shrink-0">
        <IconButton label={`Edit ${member.name}`} icon={Pencil} size="sm" onClick={onEdit} />
        <IconButton label={`Delete ${member.name}`} icon={Trash2} size="sm" onClick={onDelete} className="hover:text-critical" />
      </div>
    </article>
  );
}
