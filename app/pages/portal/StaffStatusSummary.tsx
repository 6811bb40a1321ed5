import { AlertTriangle, CheckCircle2, XCircle } from 'lucide-react';
import { useCatalog } from '../../data/providers/CatalogProvider';
import type { StaffStatus } from '../../data/rows';

type Group = 'available' | 'limited' | 'unavailable';

const GROUP_OF: Record<StaffStatus, Group> = {
  available: 'available',
  busy: 'limited',
  'on-break': 'limited',
  leave: 'unavailable',
  absent: 'unavailable',
  inactive: 'unavailable',
};

export function StaffStatusSummary() {
  const { staff } = useCatalog();
  if (staff.length === 0) return null;
  const inGroup = (group: Group) => staff.filter((member) => member.status !== undefined && GROUP_OF[member.status] === group);
  const away = inGroup('unavailable');
  const chips = [
    { text: `Available · ${inGroup('available').length} Staff`, icon: CheckCircle2, tone: 'border-good/40 bg-good-soft text-good' },
    { text: `Limited Availability · ${inGroup('limited').length} Staff`, icon: AlertTriangle, tone: 'border-warning/40 bg-warning-soft text-warning' },
    { text: `Currently Unavailable · ${away.length} Staff`, icon: XCircle, tone: 'border-critical/40 bg-critical-soft text-critical' },
  ];
  return (
    <section aria-label="Staff Status" className="rounded-2xl border border-border bg-surface p-4">
      <h2 className="text-sm font-semibold text-text-primary">Staff Status</h2>
      <ul className="mt-2 flex flex-wrap gap-2">
        {chips.map(({ text, icon: Icon, tone }) => (
          <li key={text} className={`flex items-center gap-1.5 rounded-full border px-3 py-1 text-xs font-medium ${tone}`}>
            <Icon size={14} aria-hidden="true" />
            {text}
          </li>
        ))}
      </ul>
      {away.length > 0 && (
        <p className="mt-2 text-sm text-text-secondary">
          {away.map((member) => member.name).join(', ')} {away.length === 1 ? 'is' : 'are'} currently{' '}
          <strong className="text-critical">Unavailable</strong>.
        </p>
      )}
    </section>
  );
}
