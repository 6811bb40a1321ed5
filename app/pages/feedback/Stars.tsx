import { Star } from 'lucide-react';

const RATINGS = [1, 2, 3, 4, 5] as const;

function starClass(filled: boolean) {
  return filled ? 'fill-gold-bright text-gold-bright' : 'text-text-muted';
}

/** Five small stars, filled up to `rating`. */
export function StarRow({ rating }: { rating: number }) {
  return (
    <span className="flex gap-0.5" role="img" aria-label={`${rating} of 5 stars`}>
      {RATINGS.map((n) => (
        <Star key={n} size={14} aria-hidden="true" className={starClass(n <= rating)} />
      ))}
    </span>
  );
}

/** The five star buttons of the form. */
export function StarPicker({ rating, onPick }: { rating: number; onPick: (rating: number) => void }) {
  return (
    <div className="flex gap-1">
      {RATINGS.map((n) => (
        <button
          key={n}
          type="button"
          aria-label={`Rate ${n} star${n > 1 ? 's' : ''}`}
          aria-pressed={n <= rating}
          onClick={() => onPick(n)}
          className="rounded-lg p-1 hover:bg-surface-alt"
        >
          <Star size={24} aria-hidden="true" className={starClass(n <= rating)} />
        </button>
      ))}
    </div>
  );
}
