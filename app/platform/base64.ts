/**
 * Bytes of a standard base64 text, decoded the forgiving way of the web: ASCII
 * white space is ignored and closing "=" may be missing. Any other text throws.
 */
export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** Standard base64 of the bytes, without line breaks. */
export function bytesToBase64(bytes: Uint8Array): string {
  // In slices: one call with every byte as an argument overflows the stack on a large file.
  const SLICE = 0x8000;
  let binary = '';
  for (let at = 0; at < bytes.length; at += SLICE) {
    binary += String.fromCharCode(...bytes.subarray(at, at + SLICE));
  }
  return btoa(binary);
}
