import { useFigures } from '../../data/useFigures';
import { billNumberPath, decodeBillNumberAnswer } from './billsAnswers';
import { billYearOf, isBillYear, nextBillNumber } from './billNumbers';

const TABLES = ['bills'];
// Only a stored bill moves the number: the year's highest is read again when one is written.
const NO_POLL = 0;

/**
 * The number shown while a bill is composed, from the highest running number of its year that
 * the core finds among the stored bills; an empty text until it has answered.
 */
export function useBillNumberPreview(date: string, prefix: string, today: string): string {
  const year = billYearOf(date, today);
  const valid = isBillYear(year);
  // A year that is not four digits matches no stored number, so nothing need be asked.
  const { answer } = useFigures(billNumberPath(valid ? year : '0000'), decodeBillNumberAnswer, { tables: TABLES, pollMs: NO_POLL });
  if (!valid) return nextBillNumber(prefix, year, 0);
  return answer?.year === year ? nextBillNumber(prefix, year, answer.highest) : '';
}
