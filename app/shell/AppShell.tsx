import { useState, type ReactNode } from 'react';
import { Sidebar } from './Sidebar';
import { TopBar } from './TopBar';

export interface AppShellProps {
  activePage: string;
  onNavigate: (page: string) => void;
  title: string;
  onLogout: () => void;
  children: ReactNode;
}

/** The page area, where "Skip to content" takes focus. */
export const MAIN_ID = 'dashboard';

/** The admin page frame: side bar (a drawer below 1,024 px), top bar and the page. */
export function AppShell({ activePage, onNavigate, title, onLogout, children }: AppShellProps) {
  const [drawerOpen, setDrawerOpen] = useState(false);
  return (
    <div className="min-h-screen bg-page p-3 sm:p-4 lg:p-6">
      {/* Clipped, not a scroll area, so that the side bar can stay pinned while the page scrolls. */}
      <div className="mx-auto min-h-[760px] max-w-[1600px] overflow-clip rounded-[20px] border border-border-strong bg-surface-alt lg:grid lg:grid-cols-[236px_minmax(0,1fr)]">
        <Sidebar
          isOpen={drawerOpen}
          onClose={() => setDrawerOpen(false)}
          activePage={activePage}
          onNavigate={onNavigate}
        />
        <div className="flex min-w-0 flex-col">
          <TopBar title={title} onMenuClick={() => setDrawerOpen(true)} onLogout={onLogout} />
          <main id={MAIN_ID} tabIndex={-1} className="flex flex-col focus:outline-none gap-[18px] px-4 py-6 sm:px-[26px]">
            {children}
          </main>
        </div>
      </div>
    </div>
  );
}
