/** Within a card whose class holds `FITS_TEXT`: steps a long figure down until it fits whole. */
export const FITS_TEXT = '[container-type:inline-size]';

// A bold digit of the wider sans fonts; commas and points are narrower, so the text always fits.
const CHARACTER_WIDTH_EM = 0.7;

export function FittedText({ text }: { text: string }) {
  const characters = Math.max([...text].length, 1);
  const widest = (100 / (characters * CHARACTER_WIDTH_EM)).toFixed(2);
  // Never larger than the size the surrounding text asks for.
  return <span style={{ fontSize: `min(1em, ${widest}cqi)` }}>{text}</span>;
}
