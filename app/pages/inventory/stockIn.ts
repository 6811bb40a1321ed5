import { parseDecimal } from '../../ui';

export const stockInQuestion = (product: string) => `Units of "${product}" received`;
export const STOCK_IN_PROPOSAL = '10';

/**
 * The units a stock-in answer adds, or nothing when the prompt was cancelled or
 * the answer is no number above 0. Halves round up, so 0.4 adds 0 units and
 * still counts as an answer.
 */
export function unitsReceived(answer: string | null): number | undefined {
  if (answer === null) return undefined;
  const units = parseDecimal(answer);
  if (units === null || !Number.isFinite(units) || units <= 0) return undefined;
  return Math.round(units);
}
