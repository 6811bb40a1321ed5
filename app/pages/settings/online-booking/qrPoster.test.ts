import jsQR from 'jsqr';
import { makeQrCode, qrDrawing } from './qrCode';
import {
  drawQrPoster,
  fitTextWithEllipsis,
  visibleCharacters,
  NO_DRAWING_MESSAGE,
  POSTER_HEIGHT,
  POSTER_WIDTH,
  posterFileName,
  renderQrPoster,
  type PosterContext,
} from './qrPoster';

// A context that paints filled rectangles into pixels (a pixel is painted when its centre is
// inside) and keeps the texts; each character is 10 px wide in every font.
function rasterContext(width: number, height: number) {
  const pixels = new Uint8ClampedArray(width * height * 4);
  const texts: { text: string; x: number; y: number; font: string; colour: string }[] = [];
  const rects: { x: number; y: number; w: number; h: number; colour: string }[] = [];
  const context = {
    fillStyle: '#000000' as PosterContext['fillStyle'],
    font: '',
    textAlign: 'start' as CanvasTextAlign,
    textBaseline: 'alphabetic' as CanvasTextBaseline,
    measureText: (text: string) => ({ width: [...text].length * 10 }) as TextMetrics,
    fillText(text: string, x: number, y: number) {
      texts.push({ text, x, y, font: this.font, colour: String(this.fillStyle) });
    },
    fillRect(x: number, y: number, w: number, h: number) {
      const colour = String(this.fillStyle);
      rects.push({ x, y, w, h, colour });
      const rgb = [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16));
      for (let py = Math.max(0, Math.ceil(y - 0.5)); py < Math.min(height, y + h - 0.5); py += 1) {
        for (let px = Math.max(0, Math.ceil(x - 0.5)); px < Math.min(width, x + w - 0.5); px += 1) {
          pixels.set([...rgb, 255], (py * width + px) * 4);
        }
      }
    },
  };
  return { context: context as unknown as PosterContext, pixels, texts, rects };
}

const LINK = 'https://book.velmora.test/s/willow-and-wax';

describe('the QR code of the booking link', () => {
  it('scans to the full link on the poster, whose link line leaves the scheme out', () => {
    const { context, pixels, texts } = rasterContext(POSTER_WIDTH, POSTER_HEIGHT);
    drawQrPoster(context, LINK, 'Willow & Wax');
    expect(jsQR(pixels, POSTER_WIDTH, POSTER_HEIGHT)?.data).toBe(LINK);
    expect(texts).toEqual([
      { text: 'Willow & Wax', x: 600, y: 160, font: '600 72px system-ui, sans-serif', colour: '#FAF7F0' },
      { text: 'Scan to book', x: 600, y: 1350, font: '700 84px system-ui, sans-serif', colour: '#1F4D3D' },
      { text: 'book.velmora.test/s/willow-and-wax', x: 600, y: 1430, font: '400 40px system-ui, sans-serif', colour: '#5B5B5B' },
    ]);
  });

  it('scans on screen', () => {
    const { side, path } = qrDrawing(makeQrCode(LINK));
    const scale = 4;
    const { context, pixels } = rasterContext(side * scale, side * scale);
    context.fillStyle = '#FFFFFF';
    context.fillRect(0, 0, side * scale, side * scale);
    context.fillStyle = '#000000';
    for (const [, x, y] of path.matchAll(/M(\d+) (\d+)h4v4h-4z/g)) context.fillRect(Number(x) * scale, Number(y) * scale, 16, 16);
    expect(jsQR(pixels, side * scale, side * scale)?.data).toBe(LINK);
  });

  it('draws a 21-module symbol as 40 px squares on the poster, in an 88-unit box on screen', () => {
    const short = 'https://b.in/x';
    expect(makeQrCode(short).size).toBe(21);
    expect(qrDrawing(makeQrCode(short)).side).toBe(88);
    const { context, rects } = rasterContext(POSTER_WIDTH, POSTER_HEIGHT);
    drawQrPoster(context, short, 'Salon');
    const modules = rects.filter((rect) => rect.colour === '#111111');
    expect(modules[0]).toEqual({ x: 190, y: 360, w: 40, h: 40, colour: '#111111' });
    expect(new Set(modules.map((rect) => rect.w))).toEqual(new Set([40]));
    // The last column of the finder pattern at the top right.
    expect(modules.some((rect) => rect.x === 190 + 20 * (820 / 21) && rect.y === 360)).toBe(true);
  });

  it('fails with a sentence when the canvas has no drawing context', () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    expect(() => renderQrPoster(LINK, 'Salon')).toThrow(NO_DRAWING_MESSAGE);
    vi.restoreAllMocks();
  });
});

describe('fitting a text to a width', () => {
  const { context } = rasterContext(1, 1);
  it.each([
    ['exactly as wide', 'a'.repeat(108), 1080, 'a'.repeat(108)],
    ['one character wider', 'a'.repeat(109), 1080, `${'a'.repeat(107)}…`],
    ['wider than one character and the dots', 'abc', 5, 'a…'],
  ])('%s', (_, text, width, fitted) => {
    expect(fitTextWithEllipsis(context, text, width)).toBe(fitted);
  });

  // Measured by UTF-16 units, so that a cut by units would end inside these characters.
  const byUnits = { measureText: (text: string) => ({ width: text.length * 10 }) as TextMetrics };
  it.each([
    ['an emoji', `${'a'.repeat(106)}😀😀`, `${'a'.repeat(106)}…`],
    ['an emoji that fits', `${'a'.repeat(105)}😀😀`, `${'a'.repeat(105)}😀…`],
    ['a family emoji', `${'a'.repeat(100)}👩‍👩‍👧 Salon`, `${'a'.repeat(100)}…`],
    ['a flag', `${'a'.repeat(104)}🇮🇳🇮🇳`, `${'a'.repeat(104)}…`],
    ['a letter and its accent', `${'a'.repeat(106)}e\u0301e\u0301`, `${'a'.repeat(106)}…`],
  ])('cuts %s whole', (_, text, fitted) => {
    expect(fitTextWithEllipsis(byUnits, text, 1080)).toBe(fitted);
  });

  it('cuts by code points where the engine has no grapheme segmenter', () => {
    vi.stubGlobal('Intl', { ...Intl, Segmenter: undefined });
    expect(visibleCharacters('a😀b')).toEqual(['a', '😀', 'b']);
    vi.unstubAllGlobals();
    expect(visibleCharacters('🇮🇳e\u0301')).toEqual(['🇮🇳', 'e\u0301']);
  });
});

it.each([
  ['Willow & Wax', 'willow-wax-booking-qr.png'],
  ['Glow Studio.', 'glow-studio--booking-qr.png'],
  ['Café Noir', 'caf-noir-booking-qr.png'],
])('the poster of %s is saved as %s', (name, file) => {
  expect(posterFileName(name)).toBe(file);
});
