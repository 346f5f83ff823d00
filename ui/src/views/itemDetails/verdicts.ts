// AI verdicts on single items, how they act on the selection, and the feedback
// records the rating control sends.
import type { AiItemAnalysisResult } from '@/lib/types';

export type VerdictState =
  | { kind: 'loading' }
  | { kind: 'ready'; result: AiItemAnalysisResult }
  | { kind: 'error'; message: string };

export type FeedbackState = { kind: 'saving' | 'saved' | 'error'; rating: Rating };

export const RATINGS = ['useful', 'inaccurate', 'too-aggressive', 'too-conservative', 'prefer-less', 'protect'] as const;
export type Rating = (typeof RATINGS)[number];

export const RATING_KEYS: Record<Rating, string> = {
  useful: 'aiFeedback.useful',
  inaccurate: 'aiFeedback.inaccurate',
  'too-aggressive': 'aiFeedback.tooAggressive',
  'too-conservative': 'aiFeedback.tooConservative',
  'prefer-less': 'aiFeedback.preferLess',
  protect: 'aiFeedback.protect',
};

export const SCAN_SUMMARY_RATINGS = RATINGS.slice(0, 4);
export const SCAN_ITEM_RATINGS = RATINGS.slice(0, 5);
export const DEEP_CLEAN_ITEM_RATINGS = RATINGS.slice(0, 6);

/** An AI verdict that says clean with confidence above 90. */
export function isConfidentClean(verdict: AiItemAnalysisResult): boolean {
  return verdict.source === 'ai' && verdict.recommendation === 'safe-to-clean' && verdict.confidence > 90;
}

/**
 * Whether a verdict takes the item out of the selection: an AI verdict that is not
 * confident-clean. Local verdicts never change the selection, and nothing ever adds.
 */
export function verdictDeselects(verdict: AiItemAnalysisResult, itemId: string | null | undefined): boolean {
  return verdict.source === 'ai' && typeof itemId === 'string' && itemId !== '' && !isConfidentClean(verdict);
}

export function scanSummaryFeedback(args: { scanId: string | null; rating: Rating; mergedSize: number }) {
  return {
    scope: 'scan',
    targetType: 'scan-summary',
    targetId: args.scanId ?? 'latest',
    rating: args.rating,
    source: 'ai',
    scanId: args.scanId,
    sizeBytes: args.mergedSize,
    recommendation: 'ready',
  };
}

export function scanItemFeedback(args: {
  scanId: string | null;
  itemId: string | null;
  itemKey: string;
  categoryId: string;
  categoryLabel: string;
  appName: string | null;
  itemName: string;
  safety: string;
  userRisk: string | null;
  sizeBytes: number;
  rating: Rating;
  verdict: AiItemAnalysisResult;
}) {
  return {
    scope: 'scan-item',
    targetType: 'item',
    targetId: args.itemId ?? args.itemKey,
    rating: args.rating,
    source: args.verdict.source,
    scanId: args.scanId,
    itemId: args.itemId,
    categoryId: args.categoryId,
    categoryLabel: args.categoryLabel,
    appName: args.appName,
    itemName: args.itemName,
    safety: args.safety,
    userRisk: args.userRisk,
    sizeBytes: args.sizeBytes,
    recommendation: args.verdict.recommendation,
  };
}

export function deepCleanItemFeedback(args: {
  planId: string | null;
  itemId: string;
  groupId: string;
  groupLabel: string;
  itemLabel: string;
  risk: string;
  requiresConfirmation: boolean;
  sizeBytes: number;
  rating: Rating;
  verdict: AiItemAnalysisResult;
}) {
  return {
    scope: 'deep-clean-item',
    targetType: 'item',
    targetId: args.itemId,
    rating: args.rating,
    source: args.verdict.source,
    planId: args.planId,
    itemId: args.itemId,
    categoryId: args.groupId,
    categoryLabel: args.groupLabel,
    appName: null,
    itemName: args.itemLabel,
    safety: args.risk,
    userRisk: args.requiresConfirmation ? 'review' : null,
    sizeBytes: args.sizeBytes,
    recommendation: args.verdict.recommendation,
  };
}
