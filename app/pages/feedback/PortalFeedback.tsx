import { MessageCircle } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { useFeedback } from '../../data/providers/FeedbackProvider';
import { refusalOf } from '../../data/refusalOf';
import { Button, Card, PageStack, TextArea, TextField } from '../../ui';
import { FeedbackCard } from './FeedbackCard';
import { StarPicker } from './Stars';

// The core keeps names and comments up to these lengths (UTF-16 units, as `maxLength` counts).
const NAME_MAX = 80;
const COMMENT_MAX = 1000;

export function PortalFeedback() {
  const { feedback, addFeedback } = useFeedback();
  const [name, setName] = useState('');
  const [rating, setRating] = useState(0);
  const [comment, setComment] = useState('');
  const [thanked, setThanked] = useState(false);
  const [sending, setSending] = useState(false);
  const [refused, setRefused] = useState<string | null>(null);
  const ready = name.trim() !== '' && rating > 0 && comment.trim() !== '';
  const edited = () => {
    setThanked(false);
    setRefused(null);
  };

  // Thanks only once the entry is stored; a refusal keeps the form as typed.
  const send = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready || sending) return;
    setSending(true);
    edited();
    const sentence = await refusalOf((onRefused) =>
      addFeedback({ customerName: name.trim(), rating, comment: comment.trim() }, onRefused),
    );
    setSending(false);
    if (sentence !== undefined) {
      setRefused(sentence);
      return;
    }
    setName('');
    setRating(0);
    setComment('');
    setThanked(true);
  };

  return (
    <PageStack>
      <Card title="Share your feedback">
        <form className="grid gap-4" onSubmit={(event) => void send(event)}>
          <TextField
            label="Your name"
            placeholder="e.g. Priya Sharma"
            maxLength={NAME_MAX}
            value={name}
            onChange={(text) => {
              setName(text);
              edited();
            }}
          />
          <StarPicker
            rating={rating}
            onPick={(n) => {
              setRating(n);
              edited();
            }}
          />
          <TextArea
            label="Comment"
            rows={3}
            placeholder="Tell us about your visit..."
            maxLength={COMMENT_MAX}
            value={comment}
            onChange={(text) => {
              setComment(text);
              edited();
            }}
          />
          <div>
            <Button type="submit" variant="gold" disabled={!ready || sending}>
              Submit feedback
            </Button>
            {thanked && <p className="mt-2 text-sm text-gold-bright">Thanks for sharing your feedback!</p>}
            {refused && (
              <p role="alert" className="mt-2 text-sm font-medium text-critical">
                {refused}
              </p>
            )}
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
