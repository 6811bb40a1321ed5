import type { ReactNode } from 'react';
import type { FeedbackEntry } from '../../data/rows';
import { Avatar } from '../../ui';
import { StarRow } from './Stars';

export function FeedbackCard({ entry, action }: { entry: FeedbackEntry; action?: ReactNode }) {
  return (
    // A name or comment typed without a break wraps inside the card instead of widening the whole list.
    <li className="flex min-w-0 gap-3 rounded-2xl border border-border bg-surface p-4">
      <Avatar name={entry.customerName} size="sm" />
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center justify-between gap-2">
          <p className="min-w-0 font-medium text-text-primary [overflow-wrap:anywhere]">{entry.customerName}</p>
          <div className="flex shrink-0 items-center gap-2">
            <StarRow rating={entry.rating} />
            {action}
          </div>
        </div>
        <p className="mt-1 whitespace-pre-line text-sm [overflow-wrap:anywhere] text-text-muted">{entry.comment}</p>
      </div>
    </li>
  );
}
