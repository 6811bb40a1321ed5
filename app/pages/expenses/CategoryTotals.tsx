import { formatRupees } from '../../shell/money';
import { Card } from '../../ui';
import type { CategoryTotal } from './totals';

export function CategoryTotals({ totals }: { totals: readonly CategoryTotal[] }) {
  return (
    <Card title="By category">
      {/* One grid for all rows, so every bar has the same full width whatever the amount beside it. */}
      <ul className="grid grid-cols-[minmax(0,7rem)_1fr_auto] items-center gap-3 text-sm">
        {totals.map(({ category, total, share }) => (
          <li key={category} className="contents">
            <span className="truncate text-text-secondary" title={category}>
              {category}
            </span>
            <span aria-hidden="true" className="h-2 overflow-hidden rounded-full bg-gridline">
              <span className="block h-full rounded-full bg-gold" style={{ width: `${share * 100}%` }} />
            </span>
            <span className="tabular text-right font-semibold text-text-primary">{formatRupees(total)}</span>
          </li>
        ))}
      </ul>
    </Card>
  );
}
