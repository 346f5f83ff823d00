// The preferences record the settings view holds and sends back whole, and the list
// edits of the exclusions tab.
import type { AiProviderConfig } from '@/lib/types';

export interface Prefs {
  weeklyAutoScan: boolean;
  notifyLowDisk: boolean;
  keepHistoryDays: number;
  excludedPaths: string[];
  excludedApps: string[];
  cleanWhitelistPaths: string[];
  appSortKey: string;
  aiProviders: AiProviderConfig[];
  selectedAiProviderId: string;
  // Members the page does not know travel back unchanged.
  [key: string]: unknown;
}

/** What the view shows until the stored record has answered. */
export function pageDefaultPrefs(aiProviders: AiProviderConfig[] = []): Prefs {
  return {
    weeklyAutoScan: false,
    notifyLowDisk: true,
    keepHistoryDays: 30,
    excludedPaths: [],
    excludedApps: [],
    cleanWhitelistPaths: [],
    appSortKey: 'size',
    aiProviders,
    selectedAiProviderId: 'openai',
  };
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The stored answer over the page defaults: missing members take the default, others pass as given. */
export function prefsFromAnswer(answer: unknown, defaults: Prefs): Prefs {
  if (!isRecord(answer)) return defaults;
  return { ...defaults, ...answer } as Prefs;
}

/** The list with the trimmed entries appended, blanks and repeats dropped; null when nothing changes. */
export function appendUnique(list: readonly string[], entries: readonly string[]): string[] | null {
  const next = [...list];
  for (const raw of entries) {
    const entry = raw.trim();
    if (entry !== '' && !next.includes(entry)) next.push(entry);
  }
  return next.length === list.length ? null : next;
}

export function withoutEntry(list: readonly string[], entry: string): string[] {
  return list.filter((e) => e !== entry);
}
