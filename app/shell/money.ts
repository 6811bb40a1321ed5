// Rupees as the "en-IN" number format writes them (Indian grouping, at most
// three fraction digits, half away from zero on the shortest decimal form),
// computed here so that the text never depends on the engine's locale data.

const MAX_FRACTION_DIGITS = 3;

function groupIndian(integer: string): string {
  if (integer.length <= 3) return integer;
  const head = integer.slice(0, -3);
  const groups = head.replace(/\B(?=(\d{2})+$)/g, ',');
  return `${groups},${integer.slice(-3)}`;
}

function decimalText(magnitude: number): { integer: string; fraction: string } {
  // The shortest text that reads back as this number, as the format rounds it.
  const match = /^(\d+)(?:\.(\d+))?(?:e([+-]\d+))?$/.exec(String(magnitude));
  if (!match) return { integer: '0', fraction: '' };
  const digits = `${match[1]}${match[2] ?? ''}`;
  const point = (match[1] ?? '').length + Number(match[3] ?? 0);
  const integerDigits = point <= 0 ? '0' : digits.slice(0, point).padEnd(point, '0');
  const fractionDigits = point < 0 ? '0'.repeat(-point) + digits : digits.slice(Math.max(point, 0));
  const kept = integerDigits + fractionDigits.slice(0, MAX_FRACTION_DIGITS).padEnd(MAX_FRACTION_DIGITS, '0');
  const roundsUp = (fractionDigits[MAX_FRACTION_DIGITS] ?? '0') >= '5';
  const scaled = (BigInt(kept) + (roundsUp ? 1n : 0n)).toString().padStart(MAX_FRACTION_DIGITS + 1, '0');
  return {
    integer: scaled.slice(0, -MAX_FRACTION_DIGITS),
    fraction: scaled.slice(-MAX_FRACTION_DIGITS).replace(/0+$/, ''),
  };
}

export function formatRupees(amount: number): string {
  if (Number.isNaN(amount)) return '₹NaN';
  const sign = amount < 0 || Object.is(amount, -0) ? '-' : '';
  if (!Number.isFinite(amount)) return `₹${sign}∞`;
  const { integer, fraction } = decimalText(Math.abs(amount));
  return `₹${sign}${groupIndian(integer)}${fraction ? `.${fraction}` : ''}`;
}
