import { Pencil, Trash2 } from 'lucide-react';
import type { StaffMember, StaffStatus } from '../../data/rows';
import { formatRupees } from '../../shell/money';
import { Avatar, CompactSelect, IconButton } from '../../ui';
import { STAFF_STATUS_OPTIONS, staffStatusOption } from './staff';

const STATUS_CHOICES = STAFF_STATUS_OPTIONS.map((option) => ({ value: option.id, label: option.label }));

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
        <CompactSelect<StaffStatus>
          look="chip"
          label={`Status of ${member.name}`}
          value={status.id}
          options={STATUS_CHOICES}
          onChange={onStatus}
          style={{ backgroundColor: status.bg, color: status.text }}
          className="mt-1 w-fit"
        />
      </div>
      <div className="-mr-1 -mt-1 flex shrink-0">
        <IconButton label={`Edit ${member.name}`} icon={Pencil} size="sm" onClick={onEdit} />
        <IconButton label={`Delete ${member.name}`} icon={Trash2} size="sm" onClick={onDelete} className="hover:text-critical" />
      </div>
    </article>
  );
}
