// The safety levels' colours live in the style sheet (--safe, --careful, --risky), where
// the light and dark themes set them; the page refers to them only through these values.

export type SafetyLevel = 'safe' | 'careful' | 'risky';

export const SAFETY_COLOR: Record<SafetyLevel, string> = {
  safe: 'var(--safe)',
  careful: 'var(--careful)',
  risky: 'var(--risky)',
};

/** The dot colour and the label key of one safety level. */
export function safetyLevelLook(level: SafetyLevel): { color: string; key: string } {
  return { color: SAFETY_COLOR[level], key: `safety.${level}` };
}
