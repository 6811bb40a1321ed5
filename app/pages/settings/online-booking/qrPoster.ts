import { makeQrCode } from './qrCode';

export const POSTER_WIDTH = 1200;
export const POSTER_HEIGHT = 1600;
export const NO_DRAWING_MESSAGE = 'Could not draw the QR code on this device.';

const CREAM = '#FAF7F0';
const GREEN = '#1F4D3D';
const TEXT_WIDTH = 1080;
const CENTRE = POSTER_WIDTH / 2;

/** What the poster needs of a 2D context; a canvas's own context is one. */
export type PosterContext = Pick<
  CanvasRenderingContext2D,
  'fillStyle' | 'font' | 'textAlign' | 'textBaseline' | 'fillRect' | 'fillText' | 'measureText'
>;

/**
 * The characters a reader sees: grapheme clusters where the engine can tell them, else
 * code points, so that a cut never splits an emoji, a flag or a letter and its accent.
 */
export function visibleCharacters(text: string): string[] {
  if (typeof Intl.Segmenter === 'function') {
    return Array.from(new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text), (part) => part.segment);
  }
  return Array.from(text);
}

/** The text, cut by whole characters and ended with "…" when it is wider than `width` in the context's font. */
export function fitTextWithEllipsis(context: Pick<PosterContext, 'measureText'>, text: string, width: number): string {
  if (context.measureText(text).width <= width) return text;
  const characters = visibleCharacters(text);
  let kept = characters.length;
  while (kept > 1 && context.measureText(`${characters.slice(0, kept).join('')}…`).width > width) kept -= 1;
  return `${characters.slice(0, kept).join('')}…`;
}

function centredText(context: PosterContext, text: string, font: string, colour: string, baseline: number) {
  context.font = font;
  context.fillStyle = colour;
  context.fillText(fitTextWithEllipsis(context, text, TEXT_WIDTH), CENTRE, baseline);
}

/** Draws the counter poster of the link onto a 1200 × 1600 context. */
export function drawQrPoster(context: PosterContext, link: string, title: string): void {
  const symbol = makeQrCode(link);
  context.textAlign = 'center';
  context.textBaseline = 'alphabetic';
  context.fillStyle = CREAM;
  context.fillRect(0, 0, POSTER_WIDTH, POSTER_HEIGHT);
  context.fillStyle = GREEN;
  context.fillRect(0, 0, POSTER_WIDTH, 260);
  centredText(context, title, '600 72px system-ui, sans-serif', CREAM, 160);

  context.fillStyle = '#FFFFFF';
  context.fillRect(150, 320, 900, 900);
  // Squares rounded up overlap their neighbours by under a pixel, so no hairline gaps show.
  const module = 820 / symbol.size;
  const side = Math.ceil(module);
  context.fillStyle = '#111111';
  for (let row = 0; row < symbol.size; row += 1) {
    for (let column = 0; column < symbol.size; column += 1) {
      if (symbol.isDark(row, column)) context.fillRect(190 + column * module, 360 + row * module, side, side);
    }
  }

  centredText(context, 'Scan to book', '700 84px system-ui, sans-serif', GREEN, 1350);
  centredText(context, link.replace(/^https?:\/\//i, ''), '400 40px system-ui, sans-serif', '#5B5B5B', 1430);
}

/** The poster as the base64 text of a PNG file. */
export function renderQrPoster(link: string, title: string): string {
  const canvas = document.createElement('canvas');
  canvas.width = POSTER_WIDTH;
  canvas.height = POSTER_HEIGHT;
  let context: CanvasRenderingContext2D | null = null;
  try {
    context = canvas.getContext('2d');
  } catch {
    context = null;
  }
  if (!context) throw new Error(NO_DRAWING_MESSAGE);
  drawQrPoster(context, link, title);
  const url = canvas.toDataURL('image/png');
  return url.slice(url.indexOf(',') + 1);
}

/** The salon name made safe for a file name: every run of other characters than ASCII letters and digits is one "-". */
export function posterFileName(salonName: string): string {
  return `${salonName.replace(/[^A-Za-z0-9]+/g, '-').toLowerCase()}-booking-qr.png`;
}
