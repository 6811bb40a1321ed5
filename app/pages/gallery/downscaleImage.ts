/** The longest edge in pixels of a stored photo. */
export const GALLERY_MAX_EDGE = 1280;

const JPEG_QUALITY = 0.82;

/** The size a photo is stored at: never enlarged, the longest edge at most GALLERY_MAX_EDGE. */
export function scaledSize(width: number, height: number): { width: number; height: number } {
  const factor = Math.min(1, GALLERY_MAX_EDGE / Math.max(width, height));
  return { width: Math.round(width * factor), height: Math.round(height * factor) };
}

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error('Could not read file')));
    reader.onerror = () => reject(new Error('Could not read file'));
    reader.readAsDataURL(file);
  });
}

function decode(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('Could not decode image'));
    image.src = url;
  });
}

/** The photo shrunk and re-encoded as a JPEG data URL, small enough to live inside its record. */
export async function downscaleImage(file: Blob): Promise<string> {
  const original = await readAsDataUrl(file);
  const image = await decode(original);
  const size = scaledSize(image.naturalWidth, image.naturalHeight);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  if (!context) return original;
  context.drawImage(image, 0, 0, size.width, size.height);
  return canvas.toDataURL('image/jpeg', JPEG_QUALITY);
}
