import type { MessageKey, Translate } from './translate';

/** The display name of a category: its catalogue text, else the scan's own label, else the id. */
export function categoryLabel(id: string, t: Translate, fallback?: string): string {
  const key = `category.${id}`;
  const text = t(key);
  if (text !== key) return text;
  return fallback && fallback !== '' ? fallback : id;
}

const SAFETY_KEYS: Record<string, MessageKey> = {
  safe: 'safety.safe',
  careful: 'safety.careful',
  risky: 'safety.risky',
};

export function safetyLabelKey(safety: string): MessageKey | null {
  return SAFETY_KEYS[safety] ?? null;
}

const RECOMMENDATION_KEYS: Record<string, MessageKey> = {
  'safe-to-clean': 'recommendation.safe',
  'review-first': 'recommendation.review',
  'do-not-clean': 'recommendation.doNotClean',
};

export function recommendationLabelKey(recommendation: string): MessageKey | null {
  return RECOMMENDATION_KEYS[recommendation] ?? null;
}

const FILE_TYPE_KEYS: Record<string, MessageKey> = {
  file: 'common.file',
  directory: 'common.folder',
  symlink: 'common.symlink',
  other: 'common.other',
};

/** The catalogue key of a file kind (an item's `meta.fileType`), or null for an unknown kind. */
export function fileTypeKey(fileType: string | null | undefined): MessageKey | null {
  return (fileType && FILE_TYPE_KEYS[fileType]) || null;
}
