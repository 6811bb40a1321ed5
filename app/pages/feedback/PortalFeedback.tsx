import { MessageCircle } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { useFeedback } from '../../data/providers/FeedbackProvider';
import { Button, Card, PageStack, TextArea, TextField } from '../../ui';
import { FeedbackCard } from './FeedbackCard';
import { StarPicker } from './Stars';

export function PortalFeedback() {
  const { feedback, addFeedback } = useFeedback();
  const [name, setName] = useState('');
  const [rating, setRating] = useState(0);
  const [comment, setComment] = useState('');
  const [thanked, setThanked] = useState(false);
  const ready = name.trim() !== '' && rating > 0 && comment.trim() !== '';

  const send = (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    addFeedback({ customerName: name.trim(), rating, comment: comment.trim() });
    setName('');
    setRating(0);
    setComment('');
    setThanked(true);
  };

  return (
    <PageStack>
      <Card title="Share your feedback">
        <form className="grid gap-4" onSubmit={send}>
          <TextField
            label="Your name"
            placeholder="e.g. Priya Sharma"
            value={name}
            onChange={(text) => {
              setName(text);
              setThanked(false);
            }}
          />
          <StarPicker
            rating={rating}
            onPick={(n) => {
              setRating(n);
              setThanked(false);
            }}
          />
          <TextArea
            label="Comment"
            rows={3}
            placeholder="Tell us about your visit..."
            value={comment}
            onChange={(text) => {
              setComment(text);
              setThanked(false);
            }}
          />
          <div>
            <Button type="submit" variant="gold" disabled={!ready}>
              Submit feedback
            </Button>
            {thanked && <p className="mt-2 text-sm text-gold-bright">Thanks for sharing your feedback!</p>}
          </div>
        </form>
      </Card>
      <section className="grid gap-3">
        <h2 className="text-lg font-semibold text-text-primary">What others are saying</h2>
        {feedback.length === 0 ? (
          <p className="flex items-center gap-2 text-sm text-text-muted">
            <MessageCircle size={16} aria-hidden="true" />
            No feedback yet. Be the first to share!
          </p>
        ) : (
          <ul className="grid gap-3">
            {feedback.map((entry) => (
              <FeedbackCard key={entry.id} entry={entry} />
            ))}
          </ul>
        )}
      </section>
    </PageStack>
  );
}
