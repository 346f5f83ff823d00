// Figures of the results view, derived from the loaded categories at each render.
import { categoryFigures, effectiveSafety, effectiveSelection, isItemSelected, isSelectable, selectionFigures } from '@/app/selection';
import { SAFETY_COLOR } from '@/lib/safetyColors';
import type { AiAnalysisResult, Category, CleanItem, PageSelection, ScanPermissionDiagnostics } from '@/lib/types';

export interface Candidate {
  category: Category;
  item: CleanItem;
}

export interface ResultFigures {
  cleanableTotal: number;
  candidateCount: number;
  reviewSize: number;
  safeSize: number;
  defaultSize: number;
  staleCount: number;
  ruleSafeIds: string[];
  sizeById: Map<string, number>;
  selectedSize: number;
  selectedCount: number;
}

const STALE_DAYS = 180;

/** Every item that is not marked unremovable, with or without id. */
export function candidates(categories: Category[]): Candidate[] {
  return categories.flatMap((category) =>
    (category.items ?? []).filter((item) => item.removable !== false).map((item) => ({ category, item })),
  );
}

const isSafe = ({ category, item }: Candidate) => effectiveSafety(item, category) === 'safe';
const sizeSum = (list: Candidate[]) => list.reduce((sum, c) => sum + (c.item.size || 0), 0);
const hasId = (item: CleanItem) => typeof item.id === 'string' && item.id !== '';

export function resultFigures(categories: Category[], selection: PageSelection): ResultFigures {
  const all = candidates(categories);
  const sizeById = new Map<string, number>();
  for (const category of categories) for (const item of category.items ?? []) if (hasId(item)) sizeById.set(item.id, item.size || 0);
  const selected = selectionFigures(effectiveSelection(categories, selection));
  return {
    cleanableTotal: sizeSum(all),
    candidateCount: all.length,
    reviewSize: sizeSum(all.filter((c) => !isSafe(c))),
    safeSize: sizeSum(all.filter(isSafe)),
    defaultSize: sizeSum(all.filter((c) => c.item.selected === true)),
    staleCount: all.filter((c) => c.item.stale === true || (c.item.daysAgo ?? 0) > STALE_DAYS).length,
    ruleSafeIds: all.filter((c) => hasId(c.item) && isSafe(c)).map((c) => c.item.id),
    sizeById,
    selectedSize: selected.size,
    selectedCount: selected.count,
  };
}

export interface MergedFigures {
  mergedIds: string[];
  mergedSize: number;
  extraIds: string[];
  extraSize: number;
}

/** Rule-safe ids followed by the AI's own picks; empty unless the AI result is ready. */
export function mergedFigures(figures: ResultFigures, result: AiAnalysisResult | null): MergedFigures {
  if (!result) return { mergedIds: [], mergedSize: 0, extraIds: [], extraSize: 0 };
  const mergedIds = [...figures.ruleSafeIds];
  const present = new Set(mergedIds);
  for (const id of result.recommendedItemIds ?? []) {
    if (!present.has(id)) {
      present.add(id);
      mergedIds.push(id);
    }
  }
  const ruleSafe = new Set(figures.ruleSafeIds);
  const extraIds = mergedIds.filter((id) => !ruleSafe.has(id));
  const sizeOf = (ids: string[]) => ids.reduce((sum, id) => sum + (figures.sizeById.get(id) ?? 0), 0);
  return { mergedIds, mergedSize: sizeOf(mergedIds), extraIds, extraSize: sizeOf(extraIds) };
}

export const RULE_LIST_LIMIT = 30;

export interface DiffLists {
  extras: Candidate[];
  notCovered: Candidate[];
  ruleSafe: Candidate[];
  ruleTruncated: number;
}

/** The three lists of the rule / AI comparison. */
export function diffLists(categories: Category[], merged: MergedFigures, result: AiAnalysisResult | null): DiffLists {
  const all = candidates(categories).filter((c) => hasId(c.item));
  const extraIds = new Set(merged.extraIds);
  const recommended = new Set(result?.recommendedItemIds ?? []);
  const ruleSafe = all.filter(isSafe);
  return {
    extras: all.filter((c) => extraIds.has(c.item.id)),
    notCovered: ruleSafe.filter((c) => !recommended.has(c.item.id)),
    ruleSafe: ruleSafe.slice(0, RULE_LIST_LIMIT),
    ruleTruncated: Math.max(0, ruleSafe.length - RULE_LIST_LIMIT),
  };
}

export interface BlockFigures {
  selectedSize: number;
  selectedCount: number;
  selectableSize: number;
  selectableCount: number;
  safeSize: number;
  reviewSize: number;
  reviewCount: number;
  selectedReviewSize: number;
  markerColor: string;
  markerKey: string;
}

/** The header figures of one category block, over its selectable items. */
export function blockFigures(category: Category, selection: PageSelection): BlockFigures {
  const selectable = (category.items ?? []).filter(isSelectable);
  const review = selectable.filter((item) => effectiveSafety(item, category) !== 'safe');
  const safe = selectable.filter((item) => effectiveSafety(item, category) === 'safe');
  const sum = (items: CleanItem[]) => items.reduce((s, i) => s + (i.size || 0), 0);
  const reviewSize = sum(review);
  const safeSize = sum(safe);
  const own = categoryFigures(category, selection);
  let markerColor = SAFETY_COLOR.safe;
  let markerKey = 'safety.safe';
  if (reviewSize > 0) {
    markerColor = category.safety === 'risky' ? SAFETY_COLOR.risky : SAFETY_COLOR.careful;
    markerKey = safeSize > 0 ? 'results.category.mixedSafety' : category.safety === 'risky' ? 'safety.risky' : 'safety.careful';
  }
  return {
    selectedSize: own.size,
    selectedCount: own.count,
    selectableSize: sum(selectable),
    selectableCount: selectable.length,
    safeSize,
    reviewSize,
    reviewCount: review.length,
    selectedReviewSize: sum(review.filter((item) => isItemSelected(selection, category.id, item))),
    markerColor,
    markerKey,
  };
}

export function showsPermissionWarning(diagnostics: ScanPermissionDiagnostics | null | undefined): boolean {
  if (!diagnostics) return false;
  return (diagnostics.permissionDeniedCount ?? 0) > 0 || diagnostics.fullDiskAccess === 'missing';
}
