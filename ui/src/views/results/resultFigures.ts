// Figures of the results view, derived from the loaded categories at each render.
import {
  categoryFigures,
  effectiveFigures,
  effectiveSafety,
  effectiveSelection,
  isSelectable,
  recommendedSelection,
  selectAll,
  selectExactly,
  selectSafe,
  selectionFigures,
} from '@/app/selection';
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
  /** What "Select Safe Only" selects, nested items counted once. */
  safeSize: number;
  /** Every rule-safe candidate's own size, for the rule / AI comparison. */
  ruleSafeSize: number;
  /** What "Restore defaults" selects, nested items counted once. */
  defaultSize: number;
  /** What "Select All Candidates" selects, nested items counted once. */
  allSize: number;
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
  const selected = effectiveFigures(categories, selection);
  return {
    cleanableTotal: sizeSum(all),
    candidateCount: all.length,
    reviewSize: sizeSum(all.filter((c) => !isSafe(c))),
    safeSize: effectiveFigures(categories, selectSafe(categories)).size,
    ruleSafeSize: sizeSum(all.filter(isSafe)),
    defaultSize: effectiveFigures(categories, recommendedSelection(categories)).size,
    allSize: effectiveFigures(categories, selectAll(categories)).size,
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
  /** What selecting the merged list selects, nested items counted once. */
  selectionSize: number;
  extraIds: string[];
  extraSize: number;
}

/** Rule-safe ids followed by the AI's own picks; empty unless the AI result is ready. */
export function mergedFigures(categories: Category[], figures: ResultFigures, result: AiAnalysisResult | null): MergedFigures {
  if (!result) return { mergedIds: [], mergedSize: 0, selectionSize: 0, extraIds: [], extraSize: 0 };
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
  const selectionSize = effectiveFigures(categories, selectExactly(categories, mergedIds)).size;
  return { mergedIds, mergedSize: sizeOf(mergedIds), selectionSize, extraIds, extraSize: sizeOf(extraIds) };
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
  const ownEntries = effectiveSelection([category], selection);
  const own = selectionFigures(ownEntries);
  // "n / m": m is what ticking the whole category selects, so every item ticked reads m / m.
  const whole = categoryFigures(category, selectAll([category]));
  let markerColor = SAFETY_COLOR.safe;
  let markerKey = 'safety.safe';
  if (reviewSize > 0) {
    markerColor = category.safety === 'risky' ? SAFETY_COLOR.risky : SAFETY_COLOR.careful;
    markerKey = safeSize > 0 ? 'results.category.mixedSafety' : category.safety === 'risky' ? 'safety.risky' : 'safety.careful';
  }
  return {
    selectedSize: own.size,
    selectedCount: own.count,
    selectableSize: whole.size,
    selectableCount: whole.count,
    safeSize,
    reviewSize,
    reviewCount: review.length,
    selectedReviewSize: sum(ownEntries.filter((e) => effectiveSafety(e.item, category) !== 'safe').map((e) => e.item)),
    markerColor,
    markerKey,
  };
}

export function showsPermissionWarning(diagnostics: ScanPermissionDiagnostics | null | undefined): boolean {
  if (!diagnostics) return false;
  return (diagnostics.permissionDeniedCount ?? 0) > 0 || diagnostics.fullDiskAccess === 'missing';
}
