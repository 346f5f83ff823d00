// Values from the native side that end up in attributes are accepted only in their
// expected, harmless forms.

const IMAGE_DATA_URL = /^data:image\/[a-z0-9.+-]+;base64,[a-z0-9+/=\s]*$/i;
const HEX_COLOR = /^#[0-9a-f]{6}$/i;

/** An icon given as a data URL of an image; anything else (remote, script, other schemes) is refused. */
export function safeImageDataUrl(value: unknown): string | null {
  return typeof value === 'string' && IMAGE_DATA_URL.test(value) ? value : null;
}

/** A colour given as #RRGGBB; anything else gives the fallback. */
export function safeHexColor(value: unknown, fallback: string): string {
  return typeof value === 'string' && HEX_COLOR.test(value) ? value : fallback;
}
