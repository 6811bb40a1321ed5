import { MessageCircle, Trash2 } from 'lucide-react';
import { EmptyState } from '../ui';
import { clearProgressText, useWhatsAppLogPage } from './useWhatsAppLogPage';
import { WhatsAppLogTable } from './WhatsAppLogTable';

export function WhatsAppLogPage() {
  const page = useWhatsAppLogPage();
  // Nothing until the core has answered, so that neither the empty panel nor the table flashes.
  if (!page.answered) return null;
  if (page.log.count === 0) {
    return (
      <EmptyState
        icon={MessageCircle}
        title="No WhatsApp messages yet"
        description="Offer, bill, and booking confirmation messages sent through WhatsApp will show up here."
        // An empty action: the log's empty panel has no "coming soon" chip.
        action={<></>}
      />
    );
  }
  return (
    <div className="flex min-w-0 flex-col gap-3">
      <div className="flex flex-wrap items-center justify-end gap-3">
        {page.clearFailure && (
          <p role="alert" className="mr-auto text-sm font-medium text-critical">
            {page.clearFailure}
          </p>
        )}
        <p role="status" className="text-xs tabular-nums text-text-muted">
          {page.clearing && clearProgressText(page.clearing)}
        </p>
        <button
          type="button"
          disabled={page.clearing !== null}
          onClick={() => void page.clearAll()}
          className="inline-flex items-center gap-1.5 rounded-lg border border-border px-3 py-1.5 text-xs font-medium text-text-secondary hover:bg-critical-soft hover:text-critical focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-gold disabled:cursor-not-allowed disabled:opacity-50 disabled:hover:bg-transparent disabled:hover:text-text-secondary"
        >
          <Trash2 aria-hidden="true" size={14} />
          Clear all
        </button>
      </div>
      <WhatsAppLogTable
        log={page.log}
        retryingId={page.retryingId}
        onRetry={(entry) => void page.retryEntry(entry)}
        onDelete={(entry) => void page.removeEntry(entry)}
      />
    </div>
  );
}
