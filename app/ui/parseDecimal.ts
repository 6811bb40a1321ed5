/**
 * The number a person typed: "2.5" and "2,5" are both 2.5. Empty text is null.
 * Anything else that is not plainly one number answers NaN rather than a guess:
 * letters, two separators ("1.000,5"), or a comma before exactly three digits
 * ("1,000" may be a thousand or one).
 */
export function parseDecimal(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const match = /^([+-]?)(\d*)(?:([.,])(\d*))?$/.exec(trimmed);
  if (!match) return Number.NaN;
  const [, sign = '', whole = '', separator, fraction = ''] = match;
  if (whole === '' && fraction === '') return Number.NaN;
  if (separator === ',' && fraction.length === 3) return Number.NaN;
  return Number(`${sign}${whole || '0'}.${fraction || '0'}`);
}
