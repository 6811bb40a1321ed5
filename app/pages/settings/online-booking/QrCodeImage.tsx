import { useMemo } from 'react';
import { makeQrCode, qrDrawing } from './qrCode';

export interface QrCodeImageProps {
  url: string;
  /** Side of the square box in pixels. */
  size?: number;
}

/** The link's QR code on a white rounded square; encoded again only when the link changes. */
export function QrCodeImage({ url, size = 168 }: QrCodeImageProps) {
  const { side, path } = useMemo(() => qrDrawing(makeQrCode(url)), [url]);
  return (
    <div
      role="img"
      aria-label={`QR code for ${url}`}
      className="shrink-0 rounded-xl bg-white p-2"
      style={{ width: size, height: size }}
    >
      <svg
        xmlns="http://www.w3.org/2000/svg"
        viewBox={`0 0 ${side} ${side}`}
        preserveAspectRatio="xMinYMin meet"
        className="block h-full w-full"
        aria-hidden="true"
      >
        <rect width={side} height={side} fill="#FFFFFF" />
        <path d={path} fill="#000000" stroke="transparent" />
      </svg>
    </div>
  );
}
