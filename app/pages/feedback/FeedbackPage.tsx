import { Star, Trash2 } from 'lucide-react';
import { useFeedback } from '../../data/providers/FeedbackProvider';
import { confirmAction } from '../../shell/confirmAction';
import { EmptyState, IconButton, PageStack, useToast } from '../../ui';
import { FeedbackCard } from './FeedbackCard';

export function FeedbackPage() {
  const { feedback, deleteFeedback } = useFeedback();
  const toast = useToast();
  if (feedback.length === 0) {
    return (
      <EmptyState
        title="Customer Feedback"
        description="Reviews and ratings from your clients will live here."
        icon={Star}
      />
    );
  }
  return (
    <PageStack>
      <ul className="grid gap-3">
        {feedback.map((entry) => (
          <FeedbackCard
            key={entry.id}
            entry={entry}
            action={
              <IconButton
                label={`Delete ${entry.customerName}'s feedback`}
                icon={Trash2}
                tone="danger"
                size="sm"
                onClick={() => {
                  void confirmAction(`Remove ${entry.customerName}'s feedback?`).then((yes) => {
                    if (yes) void deleteFeedback(entry.id, toast.refused);
                  });
                }}
              />
            }
          />
        ))}
      </ul>
    </PageStack>
  );
}
