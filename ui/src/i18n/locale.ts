// The interface language: stored choice, else the browser's language.

export type Locale = 'zh-CN' | 'en-US';
export const SUPPORTED_LOCALES: Locale[] = ['zh-CN', 'en-US'];
export const LOCALE_STORAGE_KEY = 'pellacor-tarnel.locale';

export function isLocale(value: unknown): value is Locale {
  return value === 'zh-CN' || value === 'en-US';
}

export function localeFromBrowserLanguage(language: string | undefined | null): Locale {
  if (!language) return 'zh-CN';
  return language.toLowerCase().startsWith('zh') ? 'zh-CN' : 'en-US';
}

export function initialLocale(): Locale {
  if (typeof window === 'undefined') return 'zh-CN';
  try {
    const stored = window.localStorage.getItem(LOCALE_STORAGE_KEY);
    if (isLocale(stored)) return stored;
  } catch {
    // Unreadable storage: the browser language decides.
  }
  return localeFromBrowserLanguage(typeof navigator === 'undefined' ? null : navigator.language);
}

export function storeLocale(locale: Locale): void {
  try {
    window.localStorage.setItem(LOCALE_STORAGE_KEY, locale);
  } catch {
    // A storage failure only loses the choice for the next start.
  }
}
