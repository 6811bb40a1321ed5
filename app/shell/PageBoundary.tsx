import { TriangleAlert } from 'lucide-react';
import { Component, Suspense, type ReactNode } from 'react';
import { Button, EmptyState } from '../ui';

export interface PageBoundaryProps {
  /** Leaves the broken page, for the way back. */
  onLeave: () => void;
  leaveLabel: string;
  children: ReactNode;
}

interface State {
  failed: boolean;
}

// A fault inside one page shows a sentence and a way back instead of an empty window.
class FaultBoundary extends Component<PageBoundaryProps, State> {
  state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error('[page]', error);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <EmptyState
        icon={TriangleAlert}
        title="This page could not be shown."
        description="Something in it went wrong. Your saved data is not affected."
        action={
          <div className="flex flex-wrap justify-center gap-2">
            <Button variant="secondary" onClick={() => this.setState({ failed: false })}>
              Try again
            </Button>
            <Button variant="primary" onClick={this.props.onLeave}>
              {this.props.leaveLabel}
            </Button>
          </div>
        }
      />
    );
  }
}

function PageLoading() {
  return (
    <div role="status" aria-label="Loading page" className="min-h-[60vh] rounded-2xl border border-border bg-surface" />
  );
}

/** A page inside its own error boundary, with a quiet area while its code loads. Give it the page id as key. */
export function PageBoundary({ onLeave, leaveLabel, children }: PageBoundaryProps) {
  return (
    <FaultBoundary onLeave={onLeave} leaveLabel={leaveLabel}>
      <Suspense fallback={<PageLoading />}>{children}</Suspense>
    </FaultBoundary>
  );
}
