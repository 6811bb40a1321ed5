/** Within a card whose class holds `FITS_TEXT`: steps a long figure down until it fits whole. */
export const FITS_TEXT = '[container-type:inline-size]';

// A generous width of one character of a semibold figure, in em, so the widest text fits.
const CHARACTER_WIDTH_EM = 0.62;

export function FittedText({ text }: { text: string }) {
  const characters = Math.max([...text].length, 1);
  const widest = (100 / (characters * CHARACTER_WIDTH_EM)).toFixed(2);
  // Never larger than the size the surrounding text asks for.
  return <span style={{ fontSize: `min(1em, ${widest}cqi)` }}>{text}</span>;
}
