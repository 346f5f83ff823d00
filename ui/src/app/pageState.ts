// The root's shared page state and the pure steps that change it.
import type {
  Category,
  DiskUsage,
  LastScanSummary,
  PageSelection,
  PermissionState,
  ScanResult,
} from '@/lib/types';

export const EMPTY_DISK: DiskUsage = { total: 0, used: 0, free: 0, breakdown: [] };

export const UNKNOWN_PERMISSIONS: PermissionState = {
  fullDiskAccess: 'unknown',
  lastCheckedAt: '',
  blockedHints: [],
  probes: [],
  capabilities: { fullScan: 'unknown', deepClean: 'unknown', appManagement: 'unknown' },
};

const HIDDEN_CATEGORY_IDS = new Set(['duplicates', 'photos']);

export function visibleCategories(categories: Category[] | null | undefined): Category[] {
  return (categories ?? []).filter((c) => !HIDDEN_CATEGORY_IDS.has(c.id));
}

/** The selection a scan recommends: the selectable items whose own flag says selected. */
export { recommendedSelection } from './selection';

/** The home view's summary of a scan the page just finished. */
export function summarizeScan(result: ScanResult, categories: Category[]): LastScanSummary {
  return {
    scanId: result.scanId,
    scannedAt: result.scannedAt,
    durationMs: result.durationMs,
    permissionDiagnostics: result.permissionDiagnostics,
    totalCleanable: categories.reduce((sum, c) => sum + (c.selectedSize ?? c.size), 0),
    categorySummaries: categories.map((c) => ({ id: c.id, label: c.label, size: c.size, count: c.count, safety: c.safety })),
  };
}

/**
 * Drops cleaned items and recomputes each category's figures; a category the clean
 * left without items goes too, as the native side drops it from the stored scan.
 */
export function removeCleanedItems(
  categories: Category[],
  selection: PageSelection,
  cleanedIds: string[],
): { categories: Category[]; selection: PageSelection } {
  const cleaned = new Set(cleanedIds);
  const nextCategories: Category[] = [];
  for (const category of categories) {
    const before = category.items ?? [];
    const items = before.filter((i) => !(i.id && cleaned.has(i.id)));
    if (items.length === before.length) {
      nextCategories.push(category);
      continue;
    }
    if (items.length === 0) continue;
    const size = items.reduce((sum, i) => sum + i.size, 0);
    const selectedSize = items.filter((i) => i.selected).reduce((sum, i) => sum + i.size, 0);
    nextCategories.push({ ...category, items, size, totalSize: size, selectedSize, count: items.length });
  }
  const kept = new Set(nextCategories.map((c) => c.id));
  const nextSelection: PageSelection = {};
  for (const [id, ids] of Object.entries(selection)) if (kept.has(id)) nextSelection[id] = ids.filter((i) => !cleaned.has(i));
  return { categories: nextCategories, selection: nextSelection };
}

/** Ids of `before` that `after` (the same scan reloaded) no longer holds. */
export function goneItemIds(before: Category[], after: Category[]): string[] {
  const kept = new Set<string>();
  for (const category of after) for (const item of category.items ?? []) if (item.id) kept.add(item.id);
  const gone: string[] = [];
  for (const category of before) for (const item of category.items ?? []) if (item.id && !kept.has(item.id)) gone.push(item.id);
  return gone;
}
