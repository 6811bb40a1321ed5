import { cx, FOCUS_RING } from '../../ui';
import type { CategoryChip, CategoryFilter } from './services';

export interface CategoryBarProps {
  total: number;
  chips: readonly CategoryChip[];
  chosen: CategoryFilter;
  onChoose: (filter: CategoryFilter) => void;
}

function Chip({ text, chosen, onClick }: { text: string; chosen: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      onClick={onClick}
      className={cx(
        'max-w-full truncate rounded-full border px-3.5 py-1.5 text-sm font-medium',
        chosen ? 'border-text-primary bg-text-primary text-brand-cream' : 'border-border-strong text-text-secondary hover:bg-overlay',
        FOCUS_RING,
      )}
    >
      {text}
    </button>
  );
}

/** "All" and one chip per category, each with its count. */
export function CategoryBar({ total, chips, chosen, onChoose }: CategoryBarProps) {
  return (
    <div role="group" aria-label="Categories" className="flex flex-wrap gap-2">
      <Chip text={`All ${total}`} chosen={chosen === null} onClick={() => onChoose(null)} />
      {chips.map(({ category, count }) => (
        <Chip key={category} text={`${category} ${count}`} chosen={chosen === category} onClick={() => onChoose(category)} />
      ))}
    </div>
  );
}
