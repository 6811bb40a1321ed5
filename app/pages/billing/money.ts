// Bill arithmetic runs in paise: rupee fractions as floating numbers do not add
// up exactly (99.9 + 0.2 is not 100.1), and a split payment must match to the paisa.

/** Rupees to whole paise, halves away from zero on the number's decimal form. */
export function toPaise(rupees: number): number {
  if (!Number.isFinite(rupees)) return 0;
  // Whole rupees, most amounts, are exact in floating point; `|| 0` turns -0 into 0.
  if (Number.isInteger(rupees) && Math.abs(rupees) < 1e13) return rupees * 100 || 0;
  const text = String(rupees);
  // Shifting the decimal point in text avoids 1.005 * 100 = 100.49999...
  const shifted = text.includes('e') ? rupees * 100 : Number(`${text}e2`);
  const paise = Math.sign(shifted) * Math.round(Math.abs(shifted));
  return paise === 0 ? 0 : paise;
}

export function fromPaise(paise: number): number {
  return paise / 100;
}
