// Catalogue lookup: the current language, then Chinese, then the key itself.
import { enUS } from './catalog/en-US';
import { zhCN, type MessageKey } from './catalog/zh-CN';
import type { Locale } from './locale';

export type { MessageKey };
export type Values = Record<string, string | number>;

export type Catalogues = Record<Locale, Partial<Record<string, string>>>;
export const CATALOGUES: Catalogues = { 'zh-CN': zhCN, 'en-US': enUS };

/** The text of a key: the language's own, else the Chinese one, else the key. */
export function lookupText(locale: Locale, key: string, catalogues: Catalogues = CATALOGUES): string {
  return catalogues[locale]?.[key] ?? catalogues['zh-CN'][key] ?? key;
}

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

/** Fills every named placeholder that has a value; the others keep their braces. */
export function fillPlaceholders(text: string, values?: Values): string {
  if (!values) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}

export function translate(locale: Locale, key: MessageKey | string, values?: Values): string {
  return fillPlaceholders(lookupText(locale, key), values);
}

/** The placeholder names a text uses, sorted. */
export function placeholderNames(text: string): string[] {
  return [...new Set([...text.matchAll(PLACEHOLDER)].map((m) => m[1]))].sort();
}

export type Translate = (key: MessageKey | string, values?: Values) => string;
