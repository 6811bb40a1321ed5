import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { FeedbackEntry, NewRow } from '../rows';
import type { Refused } from '../useTable';
import { decodeFeedbackEntry } from '../rows/feedback';
import { useTable } from '../useTable';
import { stateContext, type OnDemand } from './context';

export interface FeedbackValue {
  /** Newest first. */
  feedback: FeedbackEntry[];
  /** The stored entry, or nothing when refused; `onRefused` hears why. */
  addFeedback: (entry: NewRow<FeedbackEntry>, onRefused?: Refused) => Promise<FeedbackEntry | undefined>;
  deleteFeedback: (id: string, onRefused?: Refused) => Promise<void>;
}

const [FeedbackContext, useFeedback] = stateContext<FeedbackValue>('useFeedback', 'FeedbackProvider');
export { useFeedback };

export function FeedbackProvider({ children }: { children: ReactNode }) {
  const { items, create, remove, current, demand } = useTable<FeedbackEntry>('feedback', { onDemand: true, decode: decodeFeedbackEntry });
  const value = useMemo<FeedbackValue & OnDemand>(
    () => ({
      demand,
      feedback: [...items].reverse(),
      addFeedback: (entry, onRefused) => create(withNewId<FeedbackEntry>('fb', entry, current), onRefused),
      deleteFeedback: (id, onRefused) => remove(id, onRefused),
    }),
    [items, create, remove, current, demand],
  );
  return <FeedbackContext.Provider value={value}>{children}</FeedbackContext.Provider>;
}
