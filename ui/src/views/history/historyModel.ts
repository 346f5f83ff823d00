// The cleanup history as the view reads it: entries with their lists made whole, the
// kind label, the heading, the report's first items and their names and badges.
import type { BadgeVariant } from '@/components/ui/badge';

export interface CleanHistoryItem {
  itemId: string;
  name: string;
  path: string;
  size: number;
  safety: string;
}

export interface CleanFailure {
  itemId: string;
  path: string;
  reason: string;
}

export interface CleanHistoryRuleRef {
  ruleId: string;
  ruleVersion: string;
  itemCount: number;
}

export interface CleanHistoryEntry {
  id: string;
  kind: string;
  title: string;
  completedAt: string;
  freedBytes: number;
  succeededCount: number;
  failedCount: number;
  items: CleanHistoryItem[];
  failures: CleanFailure[];
  rules: CleanHistoryRuleRef[];
}

export const REPORT_ITEM_LIMIT = 24;

const list = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);
const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** Entries as stored; records written before items, failures or rules existed get empty lists. */
export function readHistory(answer: unknown): CleanHistoryEntry[] {
  return list<Record<string, unknown>>(answer)
    .filter((e) => typeof e === 'object' && e !== null)
    .map((e) => ({
      id: text(e.id),
      kind: text(e.kind),
      title: text(e.title),
      completedAt: text(e.completedAt),
      freedBytes: count(e.freedBytes),
      succeededCount: count(e.succeededCount),
      failedCount: count(e.failedCount),
      items: list<CleanHistoryItem>(e.items),
      failures: list<CleanFailure>(e.failures),
      rules: list<CleanHistoryRuleRef>(e.rules),
    }));
}

/** The catalogue key of a kind, or the kind itself when it has none. */
export function kindLabel(kind: string): { key: string } | { text: string } {
  if (kind === 'clean') return { key: 'history.kind.clean' };
  if (kind === 'preset-clean' || kind === 'deep-clean') return { key: 'history.kind.preset' };
  if (kind === 'uninstall') return { key: 'history.kind.uninstall' };
  if (kind === '') return { key: 'history.kind.default' };
  return { text: kind };
}

export function kindText(kind: string, t: (key: string) => string): string {
  const label = kindLabel(kind);
  return 'key' in label ? t(label.key) : label.text;
}

export function entryHeading(entry: CleanHistoryEntry, t: (key: string) => string): string {
  return entry.title !== '' ? entry.title : kindText(entry.kind, t);
}

/** The chosen entry, else the first, else none. */
export function shownEntry(entries: CleanHistoryEntry[], selectedId: string | null): CleanHistoryEntry | null {
  return entries.find((e) => e.id === selectedId) ?? entries[0] ?? null;
}

export function reportItems(entry: CleanHistoryEntry): CleanHistoryItem[] {
  return entry.items.slice(0, REPORT_ITEM_LIMIT);
}

/** The item's name, or the last component of its path (either separator). */
export function itemDisplayName(item: Pick<CleanHistoryItem, 'name' | 'path'>): string {
  if (item.name) return item.name;
  const parts = (item.path ?? '').split(/[/\\]/);
  return parts[parts.length - 1] ?? '';
}

export function safetyBadge(safety: string): { variant: BadgeVariant; key: string | null } {
  if (safety === 'safe') return { variant: 'success', key: 'safety.safe' };
  if (safety === 'risky') return { variant: 'destructive', key: 'safety.risky' };
  return { variant: 'secondary', key: safety === 'careful' ? 'safety.careful' : null };
}

export function reportFileName(entryId: string): string {
  return `pellacor-tarnel-clean-report-${entryId}.txt`;
}
