import type { Refused } from '../../data/useTable';
import type { ToastValue } from '../../ui';

/**
 * Runs one write and says how it went once the store answered: `done` after success,
 * the core's sentence after a refusal (the change is undone by then), and `onRefusal`
 * so that the page can give back what was typed.
 */
export async function tellOutcome(
  toast: ToastValue,
  write: (onRefused: Refused) => Promise<unknown>,
  done: string,
  onRefusal?: () => void,
): Promise<void> {
  let refusal: string | null = null;
  await write((sentence) => {
    refusal = sentence;
  });
  if (refusal === null) {
    toast.done(done);
  } else {
    toast.refused(refusal);
    onRefusal?.();
  }
}
