import {
  CalendarPlus,
  FileText,
  Gift,
  ImagePlus,
  UserCog,
  UserPlus,
  Users,
  Wallet,
  type LucideIcon,
} from 'lucide-react';
import type { AdminRouteId } from '../../shell/adminRoutes';
import { useAdminNavigation } from '../../data/providers/AdminNavigationProvider';
import { useCatalog } from '../../data/providers/CatalogProvider';
import { cx, FOCUS_RING, PENDING_FIGURE } from '../../ui';
import { toDateKey } from '../../shell/dates';
import { ConfirmationTable } from './ConfirmationTable';
import { useFigures } from '../../data/useFigures';
import { dashboardFiguresFromAnswer, kpisAsRead, noFiguresYet } from './dashboardFigures';
import { dashboardFiguresPath, decodeDashboardAnswer, FIGURE_TABLES, FIGURES_POLL_MS } from './figuresAnswers';
import { KpiCard } from './KpiCard';
import { RevenueTrendChart } from './RevenueTrendChart';
import { StaffPerformanceCard } from './StaffPerformanceCard';
import { useBookingsWindow } from './useBookingsWindow';

const QUICK_ACTIONS: readonly { label: string; route: AdminRouteId; icon: LucideIcon }[] = [
  { label: 'New Appointment', route: 'appointments', icon: CalendarPlus },
  { label: 'Create Bill', route: 'billing', icon: FileText },
  { label: 'Add Customer', route: 'customers', icon: UserPlus },
  { label: 'Add Expense', route: 'expenses', icon: Wallet },
  { label: 'Add Staff', route: 'staff', icon: UserCog },
  { label: 'Add Offer', route: 'offers', icon: Gift },
  { label: 'Send WhatsApp Offer', route: 'offers', icon: Users },
  { label: 'Upload Gallery', route: 'gallery', icon: ImagePlus },
];

function QuickActions() {
  const { navigate } = useAdminNavigation();
  return (
    <section aria-label="Quick actions" className="rounded-2xl bg-brand-pale p-5">
      <h3 className="text-sm font-semibold text-text-primary">Quick actions</h3>
      <div className="mt-3 flex flex-wrap gap-2">
        {QUICK_ACTIONS.map(({ label, route, icon: Icon }, i) => (
          <button
            key={label}
            type="button"
            onClick={() => navigate(route)}
            className={cx(
              'inline-flex items-center gap-2 rounded-xl px-3.5 py-2 text-sm font-medium transition-colors',
              FOCUS_RING,
              i === 0
                ? 'bg-brand text-brand-cream hover:bg-brand/90'
                : 'border border-border bg-surface text-text-primary hover:bg-surface-hover',
            )}
          >
            <Icon size={16} aria-hidden="true" />
            {label}
          </button>
        ))}
      </div>
    </section>
  );
}

export function DashboardPage() {
  const { staff, staffLoaded } = useCatalog();
  // Asked for at each drawing, so "today" moves on at the first drawing after midnight.
  const today = toDateKey(new Date());
  // The core works the figures out over the whole store; the page reads only them.
  const path = dashboardFiguresPath(today);
  const { answer, answerPath } = useFigures(path, decodeDashboardAnswer, { tables: FIGURE_TABLES, pollMs: FIGURES_POLL_MS });
  const current = answerPath === path ? answer : null;
  const figures = dashboardFiguresFromAnswer(current ?? answer ?? noFiguresYet(today), staff);
  const read = current !== null;
  const kpis = kpisAsRead(figures.kpis, { appointments: read, bills: read, staff: staffLoaded, expenses: read });
  // The bookings in the core's order, a window of them at a time.
  const bookings = useBookingsWindow(today);

  return (
    <div className="flex min-w-0 flex-col gap-[18px]">
      <section aria-label="Key metrics" aria-busy={kpis.some((kpi) => kpi.value === PENDING_FIGURE) || undefined} className="grid gap-3 [grid-template-columns:repeat(auto-fill,minmax(180px,1fr))]">
        {kpis.map((kpi, i) => (
          <KpiCard key={kpi.id} data={kpi} inverted={i === 0} />
        ))}
      </section>
      <section
        aria-label="Revenue, staff performance and quick actions"
        className="grid min-w-0 gap-[18px] lg:grid-cols-[minmax(0,1.6fr)_minmax(0,1fr)]"
      >
        <div className="flex min-w-0 flex-col gap-[18px]">
          <RevenueTrendChart data={figures.series} pending={!read} />
        </div>
        <div className="flex min-w-0 flex-col gap-[18px]">
          <StaffPerformanceCard data={figures.staffRows} pending={!read} />
          <QuickActions />
        </div>
      </section>
      {/* The whole width under the chart, so that the table's columns fit beside each other. */}
      <ConfirmationTable list={bookings} />
    </div>
  );
}
