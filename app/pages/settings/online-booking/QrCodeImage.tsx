import { useMemo } from 'react';
import { makeQrCode, qrDrawing } from './qrCode';

export interface QrCodeImageProps {
  url: string;
  /** Side of the square box in pixels. */
  size?: number;
}

/** The link's QR code on a white rounded square; encoded again only when the link changes. */
export function QrCodeImage({ url, size = 168 }: QrCodeImageProps) {
  const drawing = useMemo(() => {
    // An address too long for any QR code leaves the box empty rather than breaking the tab.
    try {
      return qrDrawing(makeQrCode(url));
    } catch {
      return null;
    }
  }, [url]);
  return (
    <div
      role="img"
      aria-label={`QR code for ${url}`}
      className="shrink-0 rounded-xl bg-white p-2"
      style={{ width: size, height: size }}
    >
      {drawing && (
        <svg
          xmlns="http://www.w3.org/2000/svg"
          viewBox={`0 0 ${drawing.side} ${drawing.side}`}
          preserveAspectRatio="xMinYMin meet"
          className="block h-full w-full"
          aria-hidden="true"
        >
          <rect width={drawing.side} height={drawing.side} fill="#FFFFFF" />
          <path d={drawing.path} fill="#000000" stroke="transparent" />
        </svg>
      )}
    </div>
  );
}
