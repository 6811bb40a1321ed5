import { Trophy } from 'lucide-react';
import { formatRupees } from '../../shell/money';
import { PENDING_FIGURE } from '../../ui';
import type { TopPerformer } from './staffFigures';

/** `read`: the staff, appointments and bills have all been read, so the month's leader holds. */
export function TopPerformerPanel({ top, read = true }: { top: TopPerformer | null; read?: boolean }) {
  return (
    <section aria-label="Top performer" className="min-w-0 rounded-2xl bg-text-primary p-5 text-brand-cream">
      <h3 className="flex items-center gap-2 text-xs font-semibold uppercase tracking-wider text-gold-bright">
        <Trophy size={16} aria-hidden="true" />
        Top performer
      </h3>
      {!read ? (
        <p className="mt-4 text-2xl font-semibold">{PENDING_FIGURE}</p>
      ) : top ? (
        <>
          <p className="mt-4 break-words text-2xl font-semibold">{top.member.name}</p>
          <p className="tabular mt-2 text-sm text-brand-pale">
            {`${top.tally.jobs} services this month, ${formatRupees(top.tally.revenue)} billed.`}
          </p>
        </>
      ) : (
        <p className="mt-4 text-sm text-brand-pale">No completed services recorded yet this month.</p>
      )}
    </section>
  );
}
