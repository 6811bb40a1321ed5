import QRCode from 'qrcode';

/** A QR symbol: its side in modules and whether each module is dark. */
export interface QrSymbol {
  size: number;
  isDark: (row: number, column: number) => boolean;
}

/**
 * Encodes the text at level M in one byte-mode segment, one byte per character.
 * The encoder picks the smallest version and the mask of lowest penalty; the
 * level is never raised, so the symbol stays as small as it can.
 */
export function makeQrCode(text: string): QrSymbol {
  const bytes = Uint8Array.from(text, (character) => character.charCodeAt(0) & 0xff);
  const { modules } = QRCode.create([{ data: bytes, mode: 'byte' }], { errorCorrectionLevel: 'M' });
  return { size: modules.size, isDark: (row, column) => modules.get(row, column) === 1 };
}

const CELL = 4;
const MARGIN = 2;

/** The on-screen drawing: 4 units a module, 2 units of margin; side is the view box side. */
export function qrDrawing(symbol: QrSymbol): { side: number; path: string } {
  let path = '';
  for (let row = 0; row < symbol.size; row += 1) {
    for (let column = 0; column < symbol.size; column += 1) {
      if (symbol.isDark(row, column)) path += `M${CELL * column + MARGIN} ${CELL * row + MARGIN}h4v4h-4z`;
    }
  }
  return { side: CELL * symbol.size + 2 * MARGIN, path };
}
