import { Fragment, type ReactNode } from 'react';
import { formatRupees } from '../../shell/money';
import { cx, figureOr } from '../../ui';
import type { PaymentsSummaryFigures } from './paymentFigures';
import { PAYMENT_METHOD_LABELS } from './paymentVocabulary';

const CAPTION = 'text-[11px] font-medium uppercase tracking-wider';
// Always 30 px. A money figure must show whole: one too long for its card (four share a
// row from 1280 px) goes on over a second line after a digit group's comma, never cut;
// a figure holds no other place to break.
function Figure({ amount, pending }: { amount: number; pending: boolean }) {
  const groups = figureOr(!pending, formatRupees(amount)).split(',');
  return (
    <p className="tabular mt-2 text-[30px] font-semibold leading-tight">
      {groups.map((group, index) => (
        <Fragment key={index}>
          {index > 0 && <wbr />}
          {index < groups.length - 1 ? `${group},` : group}
        </Fragment>
      ))}
    </p>
  );
}

function SummaryCard({ caption, dark, children }: { caption: string; dark?: boolean; children: ReactNode }) {
  return (
    <div className={cx('min-w-0 rounded-2xl p-5', dark ? 'bg-text-primary text-surface' : 'border border-border bg-surface')}>
      <p className={cx(CAPTION, dark ? 'text-surface/70' : 'text-text-secondary')}>{caption}</p>
      {children}
    </div>
  );
}

export function PaymentsSummary({ figures, pending = false }: { figures: PaymentsSummaryFigures; pending?: boolean }) {
  const count = (n: number) => figureOr(!pending, String(n));
  return (
    <section aria-label="Payments summary" aria-busy={pending || undefined} className="grid gap-3 sm:grid-cols-2 xl:grid-cols-4">
      <SummaryCard caption="Collected today" dark>
        <Figure amount={figures.collectedToday} pending={pending} />
        <p className="mt-2 text-xs text-surface/70">{count(figures.todaysBills)} bills</p>
      </SummaryCard>
      <SummaryCard caption="Split by mode">
        <div className="mt-3 flex h-2.5 w-full overflow-hidden rounded-full bg-surface-alt">
          {figures.split.map((mode) => (
            <span key={mode.method} className="h-full shrink-0" style={{ width: pending ? 0 : `${mode.share}%`, backgroundColor: mode.color }} />
          ))}
        </div>
        <ul className="mt-3 flex flex-col gap-1 text-xs text-text-secondary">
          {figures.split.map((mode) => (
            <li key={mode.method} className="flex items-center justify-between gap-2">
              <span className="flex items-center gap-2">
                <span aria-hidden="true" className="h-2 w-2 rounded-full" style={{ backgroundColor: mode.color }} />
                {PAYMENT_METHOD_LABELS[mode.method] ?? mode.method}
              </span>
              <span className="tabular">{figureOr(!pending, `${mode.share}%`)}</span>
            </li>
          ))}
        </ul>
      </SummaryCard>
      <SummaryCard caption="Pending dues">
        <Figure amount={figures.pendingDues} pending={pending} />
        <p className="mt-2 text-xs text-text-muted">{count(figures.dues)} bills · send reminder</p>
      </SummaryCard>
      <SummaryCard caption="This week's collections">
        <Figure amount={figures.weekCollections} pending={pending} />
        <p className="mt-2 text-xs text-text-muted">Last 7 days</p>
      </SummaryCard>
    </section>
  );
}
