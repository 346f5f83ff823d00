/** The address problem reports go to when the native report cannot be prepared. */
export const SUPPORT_EMAIL = 'support@pellacor.app';

export function supportMailtoUrl(subject: string): string {
  return `mailto:${SUPPORT_EMAIL}?subject=${encodeURIComponent(subject)}`;
}
