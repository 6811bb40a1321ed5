import { Wallet } from 'lucide-react';
import type { StaffMember } from '../../data/rows';
import { formatRupees } from '../../shell/money';
import { Card, figureOr } from '../../ui';
import { salaryOf } from './staffFigures';

/** `read`: the staff list has been read, so the total and "No staff added yet." hold. */
export function PayoutPanel({ staff, total, read = true }: { staff: readonly StaffMember[]; total: number; read?: boolean }) {
  return (
    <Card
      title={
        <>
          <Wallet size={16} aria-hidden="true" className="text-gold-bright" />
          This month&apos;s payout
        </>
      }
    >
      {!read ? null : staff.length === 0 ? (
        <p className="text-sm text-text-muted">No staff added yet.</p>
      ) : (
        <ul className="flex max-h-72 flex-col gap-2 overflow-y-auto">
          {staff.map((member) => (
            <li key={member.id} className="flex items-center justify-between gap-3 text-sm">
              <span className="min-w-0 truncate text-text-secondary">{member.name}</span>
              <span className="tabular shrink-0 text-text-primary">{formatRupees(salaryOf(member))}</span>
            </li>
          ))}
        </ul>
      )}
      <div className="mt-3 flex items-center justify-between gap-3 border-t border-border pt-3 text-sm font-semibold">
        <span className="text-text-primary">Total</span>
        <span className="tabular text-text-primary">{figureOr(read, formatRupees(total))}</span>
      </div>
    </Card>
  );
}
