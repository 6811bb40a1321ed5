// Short rupee amounts for chart axes, as the "en-IN" compact short notation
// writes them (T, L, Cr; at most one fraction digit, halves away from zero),
// computed here so the labels never depend on the engine's locale data.

const UNITS = [
  { size: 1e7, suffix: 'Cr' },
  { size: 1e5, suffix: 'L' },
  { size: 1e3, suffix: 'T' },
  { size: 1, suffix: '' },
] as const;

function tenthsOf(magnitude: number, size: number): number {
  // Dividing by a tenth of the unit keeps halves such as 1,150 / 100 = 11.5 exact.
  const scaled = size === 1 ? magnitude * 10 : magnitude / (size / 10);
  return Math.floor(scaled + 0.5);
}

export function formatRupeesCompact(amount: number): string {
  if (!Number.isFinite(amount)) return '₹0';
  const sign = amount < 0 ? '-' : '';
  const magnitude = Math.abs(amount);
  let index = UNITS.findIndex((unit) => magnitude >= unit.size);
  if (index < 0) index = UNITS.length - 1;
  let tenths = tenthsOf(magnitude, UNITS[index]!.size);
  // A rounded amount that reaches the next unit is written in that unit.
  const above = UNITS[index - 1];
  if (above && tenths * (UNITS[index]!.size / 10) >= above.size) {
    index -= 1;
    tenths = tenthsOf(magnitude, above.size);
  }
  const whole = Math.floor(tenths / 10);
  const fraction = tenths % 10;
  const text = fraction === 0 ? String(whole) : `${whole}.${fraction}`;
  return `₹${tenths === 0 ? '' : sign}${text}${UNITS[index]!.suffix}`;
}
