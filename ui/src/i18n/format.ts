// Display formats shared by every view.
import { initialLocale, type Locale } from './locale';
import { lookupText, type MessageKey } from './translate';

const KiB = 1024;
const MiB = 1024 ** 2;
const GiB = 1024 ** 3;

export function formatBytes(n: number): string {
  const bytes = Number.isFinite(n) ? n : 0;
  if (bytes >= GiB) {
    const value = bytes / GiB;
    return `${bytes < 10 * GiB ? value.toFixed(1) : Math.round(value).toString()} GB`;
  }
  if (bytes >= MiB) return `${Math.round(bytes / MiB)} MB`;
  if (bytes >= KiB) return `${Math.round(bytes / KiB)} KB`;
  return `${bytes} B`;
}

/** Splits a formatted size at its first blank for a two-size display. */
export function splitSize(formatted: string): { value: string; unit: string } {
  const blank = formatted.indexOf(' ');
  if (blank < 0) return { value: formatted, unit: 'B' };
  return { value: formatted.slice(0, blank), unit: formatted.slice(blank + 1) };
}

function contextFreeText(locale: Locale, key: MessageKey, count?: number): string {
  const text = lookupText(locale, key);
  return typeof count === 'number' ? text.replace('{count}', String(count)) : text;
}

export function formatDaysAgo(days: number, locale: Locale = initialLocale()): string {
  if (days === 0) return contextFreeText(locale, 'date.today');
  if (days === 1) return contextFreeText(locale, 'date.yesterday');
  if (days < 7) return contextFreeText(locale, 'date.dayAgo', days);
  if (days < 30) return contextFreeText(locale, 'date.weekAgo', Math.floor(days / 7));
  if (days < 365) return contextFreeText(locale, 'date.monthAgo', Math.floor(days / 30));
  return contextFreeText(locale, 'date.yearAgo', Math.floor(days / 365));
}

export type GreetingKey =
  | 'overview.greeting.lateNight'
  | 'overview.greeting.morning'
  | 'overview.greeting.noon'
  | 'overview.greeting.afternoon'
  | 'overview.greeting.evening';

export function greetingKey(date: Date): GreetingKey {
  const hour = date.getHours();
  if (hour < 5) return 'overview.greeting.lateNight';
  if (hour < 11) return 'overview.greeting.morning';
  if (hour < 14) return 'overview.greeting.noon';
  if (hour < 18) return 'overview.greeting.afternoon';
  return 'overview.greeting.evening';
}

export function formatDuration(ms: number): string {
  if (ms < 1000) return `${Math.max(1, Math.round(ms))} ms`;
  const seconds = ms / 1000;
  return ms < 10000 ? `${seconds.toFixed(1)}s` : `${Math.round(seconds)}s`;
}

/** Counts with the web view's default thousands grouping. */
export function formatCount(n: number): string {
  return new Intl.NumberFormat().format(n);
}

export function formatPercent(progress: number): string {
  return `${Math.round(progress * 100)}%`;
}

function parseDate(text: string): Date | null {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** The web view's default local date and time (home last scan, privacy last check). */
export function formatLocalDateTime(text: string): string {
  const date = parseDate(text);
  return date ? date.toLocaleString() : text;
}

/** File timestamps in the item details dialog. */
export function formatFileTimestamp(text: string | null | undefined, locale: Locale, unknownText: string): string {
  if (text === null || text === undefined) return unknownText;
  const date = parseDate(text);
  if (!date) return text;
  return date.toLocaleString(locale, {
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
  });
}

/** History times: unparseable texts as given, empty as the unknown-time text. */
export function formatHistoryTime(text: string, locale: Locale, unknownTime: string): string {
  if (text === '') return unknownTime;
  const date = parseDate(text);
  return date ? date.toLocaleString(locale) : text;
}
