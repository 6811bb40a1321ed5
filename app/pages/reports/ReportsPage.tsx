import { Download } from 'lucide-react';
import { formatRupees } from '../../shell/money';
import { Button, cx, figureOr, FittedText, FITS_TEXT, FOCUS_RING, TextField } from '../../ui';
import { REPORT_PERIODS, type RevenueTotals } from './revenueReport';
import { RevenueTrendChart } from './RevenueTrendChart';
import { FIRST_REPORT_DAY, LAST_REPORT_DAY, useReportsPage, type ReportLoaded } from './useReportsPage';

type Figure = { caption: string; figure: string; colour: string };

const EVERY_LIST: ReportLoaded = { appointments: true, bills: true, expenses: true };

export function reportTotals(report: RevenueTotals, loaded: ReportLoaded = EVERY_LIST): Figure[] {
  const revenue = loaded.appointments && loaded.bills;
  return [
    { caption: 'Total Revenue', figure: figureOr(revenue, formatRupees(report.totalRevenue)), colour: 'text-brand-cream' },
    { caption: 'Total Expenses', figure: figureOr(loaded.expenses, formatRupees(report.totalExpenses)), colour: 'text-critical' },
    {
      caption: 'Net Revenue',
      figure: figureOr(revenue && loaded.expenses, formatRupees(report.totalRevenue - report.totalExpenses)),
      colour: 'text-text-primary',
    },
    { caption: 'Number of Bills', figure: figureOr(loaded.bills, String(report.billCount)), colour: 'text-text-primary' },
    // Halves upward, as the bill average is shown in whole rupees.
    {
      caption: 'Average Bill Value',
      figure: figureOr(revenue, formatRupees(Math.floor(report.avgBill + 0.5))),
      colour: 'text-text-primary',
    },
    { caption: 'Paid Amount', figure: figureOr(loaded.bills, formatRupees(report.paidAmount)), colour: 'text-good' },
    { caption: 'Pending Amount', figure: figureOr(loaded.bills, formatRupees(report.pendingAmount)), colour: 'text-warning' },
    { caption: 'Discount Amount', figure: figureOr(loaded.bills, formatRupees(report.discountAmount)), colour: 'text-text-primary' },
  ];
}

export function ReportsPage() {
  const page = useReportsPage();
  const everyListRead = page.loaded.appointments && page.loaded.bills && page.loaded.expenses;
  return (
    <div className="flex min-w-0 flex-col gap-[18px]">
      <section
        aria-label="Report period"
        className="flex flex-wrap items-end gap-3 rounded-2xl border border-border bg-surface p-4"
      >
        <div className="flex flex-wrap gap-2" role="group" aria-label="Period">
          {REPORT_PERIODS.map((entry) => (
            <button
              key={entry.id}
              type="button"
              aria-pressed={page.period === entry.id}
              onClick={() => page.choosePeriod(entry.id)}
              className={cx(
                'rounded-xl px-3.5 py-2 text-sm font-medium transition-colors',
                FOCUS_RING,
                page.period === entry.id
                  ? 'bg-text-primary text-brand-cream'
                  : 'border border-border-strong text-text-primary hover:bg-surface-hover',
              )}
            >
              {entry.label}
            </button>
          ))}
        </div>
        {page.period === 'custom' && (
          <div className="flex flex-wrap items-center gap-2">
            <TextField label="Start date" labelHidden type="date" min={FIRST_REPORT_DAY} max={LAST_REPORT_DAY} value={page.customStart} onChange={page.chooseStart} className="w-44" />
            <span className="text-sm text-text-muted">to</span>
            <TextField label="End date" labelHidden type="date" min={FIRST_REPORT_DAY} max={LAST_REPORT_DAY} value={page.customEnd} onChange={page.chooseEnd} className="w-44" />
          </div>
        )}
        <div className="ml-auto">
          {/* A file of part of the data would pass for the whole report. */}
          <Button variant="secondary" icon={Download} onClick={page.exportCsv} disabled={!everyListRead}>
            Export CSV
          </Button>
        </div>
      </section>

      <section aria-label="Report totals" aria-busy={!everyListRead || undefined} className="grid gap-3 sm:grid-cols-2 min-[1280px]:grid-cols-4">
        {reportTotals(page.report, page.loaded).map((total, i) => (
          <div
            key={total.caption}
            className={cx('min-w-0 rounded-2xl p-5', FITS_TEXT, i === 0 ? 'bg-text-primary' : 'border border-border bg-surface')}
          >
            <p
              className={cx(
                i === 0 ? 'text-[11px] font-medium uppercase tracking-wider text-brand-pale' : 'text-sm text-text-secondary',
              )}
            >
              {total.caption}
            </p>
            <p className={cx('tabular mt-2 truncate text-[28px] font-semibold leading-none', total.colour)} title={total.figure}>
              <FittedText text={total.figure} />
            </p>
          </div>
        ))}
      </section>

      <RevenueTrendChart
        data={page.series}
        periodLabel={page.periodLabel}
        pending={!page.loaded.appointments || !page.loaded.bills}
      />

      <p className="text-xs text-text-muted">
        Revenue is calculated from appointment and bill dates within the selected period. Appointments booked before this
        feature was added, or without a date, are not included.
      </p>
    </div>
  );
}
