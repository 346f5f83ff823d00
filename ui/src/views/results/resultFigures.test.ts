import { describe, expect, it } from 'vitest';
import type { AiAnalysisResult, Category, CleanItem } from '@/lib/types';
import { selectAll } from '@/app/selection';
import { blockFigures, diffLists, mergedFigures, resultFigures, showsPermissionWarning } from './resultFigures';

const item = (id: string, size: number, extra: Partial<CleanItem> = {}): CleanItem =>
  ({ id, name: id, path: `/h/${id}`, size, daysAgo: 3, selected: false, safety: 'safe', kind: 'cache', ...extra }) as CleanItem;
const category = (id: string, items: CleanItem[], safety = 'safe'): Category =>
  ({ id, label: id, icon: 'folder', color: '#00b894', size: 0, count: items.length, safety, aiSummary: '', items }) as Category;
const ai = (ids: string[]): AiAnalysisResult => ({
  summary: '',
  recommendedItemIds: ids,
  excludedItemIds: [],
  riskWarnings: [],
  reasoning: [],
  targetFreedBytes: 0,
  requiresUserReview: false,
  items: [],
});

const cats = [
  category('cache', [
    item('safe1', 100, { selected: true }),
    item('safe2', 50, { stale: true }),
    item('careful1', 30, { safety: 'careful', daysAgo: 200 }),
    item('locked', 1000, { removable: false, selected: true }),
    item('', 7, { selected: true }),
  ]),
  category('large', [item('big', 400, { safety: '' })], 'careful'),
];

describe('result figures', () => {
  const f = resultFigures(cats, {});

  it('counts candidates with or without id but never unremovable ones', () => {
    expect(f.cleanableTotal).toBe(587);
    expect(f.candidateCount).toBe(5);
    expect(f.safeSize).toBe(157);
    expect(f.reviewSize).toBe(430);
    expect(f.defaultSize).toBe(107);
    expect(f.staleCount).toBe(2);
    expect(f.ruleSafeIds).toEqual(['safe1', 'safe2']);
  });

  it('merges rule-safe ids with the AI picks; an unknown id counts with size 0', () => {
    const merged = mergedFigures(f, ai(['careful1', 'safe1', 'ghost']));
    expect(merged).toEqual({ mergedIds: ['safe1', 'safe2', 'careful1', 'ghost'], mergedSize: 180, extraIds: ['careful1', 'ghost'], extraSize: 30 });
    expect(mergedFigures(f, null).mergedIds).toEqual([]);
  });

  it('lists extras, rule-safe items the AI missed, and at most 30 rule-safe items', () => {
    const result = ai(['careful1', 'safe1', 'ghost']);
    const lists = diffLists(cats, mergedFigures(f, result), result);
    expect(lists.extras.map((c) => c.item.id)).toEqual(['careful1']);
    expect(lists.notCovered.map((c) => c.item.id)).toEqual(['safe2']);
    const many = [category('c', Array.from({ length: 35 }, (_, i) => item(`s${i}`, 1)))];
    const manyLists = diffLists(many, mergedFigures(resultFigures(many, {}), ai([])), ai([]));
    expect(manyLists.ruleSafe).toHaveLength(30);
    expect(manyLists.ruleTruncated).toBe(5);
    expect(manyLists.notCovered).toHaveLength(35);
  });

  it('shows the selected size of the effective selection', () => {
    const all = resultFigures(cats, selectAll(cats));
    expect(all.selectedSize).toBe(580);
    expect(all.selectedCount).toBe(4);
  });
});

describe('category block figures', () => {
  it.each([
    ['only safe items', category('c', [item('a', 5)]), 'var(--safe)', 'safety.safe'],
    ['safe and review items', category('c', [item('a', 5), item('b', 5, { safety: 'careful' })]), 'var(--careful)', 'results.category.mixedSafety'],
    ['only review items in a risky category', category('c', [item('b', 5, { safety: 'careful' })], 'risky'), 'var(--risky)', 'safety.risky'],
    ['only review items in a careful category', category('c', [item('b', 5, { safety: 'risky' })], 'careful'), 'var(--careful)', 'safety.careful'],
    ['review items of 0 bytes', category('c', [item('a', 5), item('b', 0, { safety: 'risky' })]), 'var(--safe)', 'safety.safe'],
  ])('marker for %s', (_name, cat, color, key) => {
    const b = blockFigures(cat, {});
    expect([b.markerColor, b.markerKey]).toEqual([color, key]);
  });

  it('sums over selectable items only', () => {
    const cat = category('c', [item('a', 10), item('b', 20, { safety: 'careful' }), item('l', 99, { removable: false, safety: 'careful' })]);
    const b = blockFigures(cat, { c: ['a', 'b'] });
    expect(b).toMatchObject({ selectedSize: 30, selectedCount: 2, selectableSize: 30, selectableCount: 2, reviewCount: 1, selectedReviewSize: 20 });
  });
});

describe('permission warning', () => {
  it.each([
    [null, false],
    [{ permissionDeniedCount: 0, skippedPaths: [], fullDiskAccess: 'granted' as const }, false],
    [{ permissionDeniedCount: 3, skippedPaths: [], fullDiskAccess: 'granted' as const }, true],
    [{ permissionDeniedCount: 0, skippedPaths: [], fullDiskAccess: 'missing' as const }, true],
  ])('%j → %s', (diagnostics, shown) => {
    expect(showsPermissionWarning(diagnostics)).toBe(shown);
  });
});
