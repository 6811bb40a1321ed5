import type { ReactNode } from 'react';
import type { FeedbackEntry } from '../../data/rows';
import { Avatar } from '../../ui';
import { StarRow } from './Stars';

export function FeedbackCard({ entry, action }: { entry: FeedbackEntry; action?: ReactNode }) {
  return (
    <li className="flex gap-3 rounded-2xl border border-border bg-surface p-4">
      <Avatar name={entry.customerName} size="sm" />
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center justify-between gap-2">
          <p className="font-medium text-text-primary">{entry.customerName}</p>
          <div className="flex items-center gap-2">
            <StarRow rating={entry.rating} />
            {action}
          </div>
        </div>
        <p className="mt-1 whitespace-pre-line break-words text-sm text-text-muted">{entry.comment}</p>
      </div>
    </li>
  );
}
