// The three ways a view turns a rejection into a display text.

const isBlank = (s: string) => s.trim() === '';

/** The error's message, else the rejection text, else the fallback: native texts show. */
export function errorText(err: unknown, fallback: string): string {
  if (err instanceof Error && !isBlank(err.message)) return err.message;
  if (typeof err === 'string' && !isBlank(err)) return err;
  return fallback;
}

/** The error's message or the rejection as text. */
export function plainErrorText(err: unknown): string {
  if (err instanceof Error) return err.message;
  return String(err);
}

/** Only failures raised inside the page show their own message; native texts do not. */
export function errorMessageOr(err: unknown, fallback: string): string {
  if (err instanceof Error && err.message) return err.message;
  return fallback;
}
