import { useCatalog } from '../../data/providers/CatalogProvider';
import type { StaffMember } from '../../data/rows';
import { Avatar } from '../../ui';
import { STAFF_STATUS_COLORS, STAFF_STATUS_LABELS, staffStatusOption } from '../catalog/staff';
import { CATALOG_GRID } from './catalogGrid';

function StaffItem({ member }: { member: StaffMember }) {
  // A stored status outside the six reads as the Staff page shows it.
  const status = staffStatusOption(member.status).id;
  const colors = STAFF_STATUS_COLORS[status];
  return (
    <li className="flex min-w-0 items-start gap-3 rounded-2xl border border-border bg-surface p-4">
      <Avatar name={member.name} size="sm" />
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <h3 className="truncate text-sm font-semibold text-text-primary" title={member.name}>
          {member.name}
        </h3>
        <p className="truncate text-xs text-text-muted">{member.role}</p>
        <p style={{ backgroundColor: colors.bg, color: colors.text }} className="mt-1 w-fit rounded-full px-2.5 py-0.5 text-xs font-semibold">
          {STAFF_STATUS_LABELS[status]}
        </p>
      </div>
    </li>
  );
}

export function PortalStaff() {
  const { staff } = useCatalog();
  return (
    <ul aria-label="Staff" className={CATALOG_GRID}>
      {staff.map((member) => (
        <StaffItem key={member.id} member={member} />
      ))}
    </ul>
  );
}
