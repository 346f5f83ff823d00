// Texts of the privacy tab built from the permission state.
import type { Locale } from '@/i18n/locale';
import type { PermissionHint, PermissionState } from '@/lib/types';

export function fullDiskVerdictKey(state: PermissionState['fullDiskAccess'] | string | undefined): string {
  if (state === 'granted') return 'settings.privacy.granted';
  if (state === 'missing') return 'settings.privacy.missing';
  return 'settings.privacy.unknown';
}

/** The blocked hints' labels, joined as each language lists things. */
export function joinHintLabels(hints: readonly PermissionHint[] | null | undefined, locale: Locale): string {
  return (hints ?? []).map((h) => h.label).join(locale === 'zh-CN' ? '、' : ', ');
}

export type ProbeTone = 'readable' | 'denied' | 'other';

export function probeTone(status: string): ProbeTone {
  if (status === 'readable') return 'readable';
  if (status === 'denied') return 'denied';
  return 'other';
}
