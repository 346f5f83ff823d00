// The one-click plan as the view reads it, and the tick rules: default ticks, item and
// group changes (protected items never change), and the figures shown.
import { safetyLevelLook } from '@/lib/safetyColors';
import type { CleanItemMeta } from '@/lib/types';

export interface DeepCleanItem {
  id: string;
  label: string;
  path: string;
  displayPath: string;
  reason: string;
  evidence: string[];
  risk: string;
  confidence: string;
  protected: boolean;
  requiresConfirmation: boolean;
  defaultSelected: boolean;
  sizeBytes: number;
  meta?: CleanItemMeta | null;
}

export interface DeepCleanGroup {
  id: string;
  label: string;
  description: string;
  totalBytes: number;
  items: DeepCleanItem[];
}

export interface DeepCleanPlan {
  id: string;
  totalBytes: number;
  groups: DeepCleanGroup[];
}

export interface DeepCleanResult {
  succeededCount: number;
  cleanedBytes: number;
  failedCount: number;
}

export function isDefaultTick(item: DeepCleanItem): boolean {
  return item.defaultSelected === true && !item.protected && item.risk !== 'risky';
}

export function allItems(plan: DeepCleanPlan | null): DeepCleanItem[] {
  return (plan?.groups ?? []).flatMap((g) => g.items ?? []);
}

/** The default ticks in group and item order. */
export function defaultTicks(plan: DeepCleanPlan): string[] {
  return allItems(plan).filter(isDefaultTick).map((i) => i.id);
}

/** One item ticked or unticked; a protected item never changes. */
export function toggleTick(ticks: readonly string[], item: DeepCleanItem): string[] {
  if (item.protected) return [...ticks];
  return ticks.includes(item.id) ? ticks.filter((id) => id !== item.id) : [...ticks, item.id];
}

/** Adds every default-tick item of the group, keeping the other ticks. */
export function selectRecommended(ticks: readonly string[], group: DeepCleanGroup): string[] {
  const next = [...ticks];
  for (const item of group.items ?? []) if (isDefaultTick(item) && !next.includes(item.id)) next.push(item.id);
  return next;
}

/** Removes every item of the group. */
export function clearGroup(ticks: readonly string[], group: DeepCleanGroup): string[] {
  const ids = new Set((group.items ?? []).map((i) => i.id));
  return ticks.filter((id) => !ids.has(id));
}

export interface TickFigures {
  count: number;
  tickedCount: number;
  tickedSize: number;
  protectedCount: number;
  riskyCount: number;
}

export function tickFigures(items: readonly DeepCleanItem[], ticks: readonly string[]): TickFigures {
  const ticked = new Set(ticks);
  const f: TickFigures = { count: items.length, tickedCount: 0, tickedSize: 0, protectedCount: 0, riskyCount: 0 };
  for (const item of items) {
    if (ticked.has(item.id)) {
      f.tickedCount += 1;
      f.tickedSize += item.sizeBytes ?? 0;
    }
    if (item.protected) f.protectedCount += 1;
    if (item.risk === 'risky') f.riskyCount += 1;
  }
  return f;
}

/** Anything but safe or risky reads as careful. */
export function riskChip(risk: string): { color: string; key: string } {
  return safetyLevelLook(risk === 'safe' || risk === 'risky' ? risk : 'careful');
}

export function confidenceKey(confidence: string): string {
  if (confidence === 'high') return 'apps.confidence.high';
  if (confidence === 'low') return 'apps.confidence.low';
  return 'apps.confidence.medium';
}

/** The row's tooltip: the path, the reason and the evidence lines. */
export function rowTooltip(item: DeepCleanItem): string {
  return [item.path, item.reason, ...(item.evidence ?? [])].filter((line) => line).join('\n');
}
