import { cx } from '../../ui';
import type { MembershipPlan } from './membershipPlans';

export function MembershipPlanCard({ plan }: { plan: MembershipPlan }) {
  const lit = plan.highlighted === true;
  return (
    <div className={cx('min-w-0 rounded-2xl p-5', lit ? 'bg-good text-surface' : 'border border-border bg-surface')}>
      <h3 className={cx('text-[11px] font-semibold uppercase tracking-[0.18em]', lit ? 'text-brand-pale' : 'text-text-muted')}>
        {lit ? `${plan.name} · most sold` : plan.name}
      </h3>
      <p className="mt-3">
        <span className={cx('tabular text-3xl font-semibold', lit ? 'text-surface' : 'text-text-primary')}>{plan.price}</span>{' '}
        <span className={cx('text-sm', lit ? 'text-surface/70' : 'text-text-muted')}>{plan.cadence}</span>
      </p>
      <p className={cx('mt-1 text-xs', lit ? 'text-surface/80' : 'text-text-muted')}>{plan.note}</p>
      <ul className="mt-4 flex flex-col gap-2">
        {plan.benefits.map((benefit) => (
          <li key={benefit} className={cx('flex items-center gap-2 text-sm', lit ? 'text-surface' : 'text-text-secondary')}>
            <span aria-hidden="true" className={cx('h-1.5 w-1.5 shrink-0 rounded-full', lit ? 'bg-surface' : 'bg-text-muted')} />
            {benefit}
          </li>
        ))}
      </ul>
    </div>
  );
}
