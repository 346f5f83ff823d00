import { describe, expect, it } from 'vitest';
import type { AiItemAnalysisResult } from '@/lib/types';
import { deepCleanItemFeedback, isConfidentClean, scanItemFeedback, scanSummaryFeedback, verdictDeselects } from './verdicts';

const verdict = (source: string, recommendation: string, confidence: number): AiItemAnalysisResult => ({
  itemId: 'i',
  source,
  summary: '',
  recommendation,
  confidence,
  reasons: [],
  warnings: [],
  privacyNote: '',
});

describe('verdicts and the selection', () => {
  it.each([
    ['ai safe 90 deselects', verdict('ai', 'safe-to-clean', 90), true],
    ['ai safe 91 keeps', verdict('ai', 'safe-to-clean', 91), false],
    ['ai review-first deselects', verdict('ai', 'review-first', 99), true],
    ['local do-not-clean never changes', verdict('local', 'do-not-clean', 100), false],
    ['local safe never changes', verdict('local', 'safe-to-clean', 100), false],
  ])('%s', (_name, v, deselects) => {
    expect(verdictDeselects(v, 'id')).toBe(deselects);
  });

  it('needs an item id to deselect', () => {
    expect(verdictDeselects(verdict('ai', 'do-not-clean', 10), '')).toBe(false);
    expect(isConfidentClean(verdict('local', 'safe-to-clean', 100))).toBe(false);
  });
});

describe('feedback records', () => {
  it('scan summary: eight keys in order', () => {
    expect(Object.keys(scanSummaryFeedback({ scanId: null, rating: 'useful', mergedSize: 5 }))).toEqual([
      'scope', 'targetType', 'targetId', 'rating', 'source', 'scanId', 'sizeBytes', 'recommendation',
    ]);
    expect(scanSummaryFeedback({ scanId: null, rating: 'useful', mergedSize: 5 })).toMatchObject({ targetId: 'latest', scanId: null });
  });

  it('scan item: keys in order, appName null without app, no planId', () => {
    const record = scanItemFeedback({
      scanId: 's', itemId: 'id', itemKey: 'id', categoryId: 'c', categoryLabel: 'C', appName: null, itemName: 'n',
      safety: 'careful', userRisk: null, sizeBytes: 3, rating: 'too-aggressive', verdict: verdict('ai', 'review-first', 50),
    });
    expect(Object.keys(record)).toEqual([
      'scope', 'targetType', 'targetId', 'rating', 'source', 'scanId', 'itemId', 'categoryId', 'categoryLabel',
      'appName', 'itemName', 'safety', 'userRisk', 'sizeBytes', 'recommendation',
    ]);
    expect(record).toMatchObject({ scope: 'scan-item', targetType: 'item', appName: null, recommendation: 'review-first', source: 'ai' });
  });

  it('one-click item: plan instead of scan, review when confirmation is required', () => {
    const record = deepCleanItemFeedback({
      planId: 'p', itemId: 'deep-clean-1', groupId: 'g', groupLabel: 'G', itemLabel: 'L', risk: 'low',
      requiresConfirmation: true, sizeBytes: 1, rating: 'protect', verdict: verdict('local', 'review-first', 60),
    });
    expect(Object.keys(record)).toEqual([
      'scope', 'targetType', 'targetId', 'rating', 'source', 'planId', 'itemId', 'categoryId', 'categoryLabel',
      'appName', 'itemName', 'safety', 'userRisk', 'sizeBytes', 'recommendation',
    ]);
    expect(record).toMatchObject({ userRisk: 'review', appName: null });
  });
});
