import { describe, expect, it } from 'vitest';
import type { AiAnalysisResult, Category, CleanItem } from '@/lib/types';
import { effectiveSelection, recommendedSelection, selectAll, selectExactly, selectSafe } from '@/app/selection';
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
    // The buttons' sizes count only what their click can select: no item without id.
    expect(f.safeSize).toBe(150);
    expect(f.ruleSafeSize).toBe(157);
    expect(f.reviewSize).toBe(430);
    expect(f.defaultSize).toBe(100);
    expect(f.allSize).toBe(580);
    expect(f.staleCount).toBe(2);
    expect(f.ruleSafeIds).toEqual(['safe1', 'safe2']);
  });

  it('merges rule-safe ids with the AI picks; an unknown id counts with size 0', () => {
    const merged = mergedFigures(cats, f, ai(['careful1', 'safe1', 'ghost']));
    expect(merged).toEqual({ mergedIds: ['safe1', 'safe2', 'careful1', 'ghost'], mergedSize: 180, selectionSize: 180, extraIds: ['careful1', 'ghost'], extraSize: 30 });
    expect(mergedFigures(cats, f, null).mergedIds).toEqual([]);
  });

  it('lists extras, rule-safe items the AI missed, and at most 30 rule-safe items', () => {
    const result = ai(['careful1', 'safe1', 'ghost']);
    const lists = diffLists(cats, mergedFigures(cats, f, result), result);
    expect(lists.extras.map((c) => c.item.id)).toEqual(['careful1']);
    expect(lists.notCovered.map((c) => c.item.id)).toEqual(['safe2']);
    const many = [category('c', Array.from({ length: 35 }, (_, i) => item(`s${i}`, 1)))];
    const manyLists = diffLists(many, mergedFigures(many, resultFigures(many, {}), ai([])), ai([]));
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

// A system-cache folder that holds an application's cache folder (listed in its own
// category too) and a file of its own: selecting both frees the folder once.
describe('selection buttons promise what their click selects, nested items once', () => {
  const nested = [
    category('system-cache', [
      item('caches', 100, { path: '~/Library/Caches', selected: true }),
      item('caches-blob', 30, { path: '~/Library/Caches/blob.db', selected: true }),
      item('other', 5, { path: '~/Library/Other', safety: 'careful' }),
    ]),
    category('app-cache', [item('app', 40, { path: '~/Library/Caches/com.app', selected: true })]),
  ];
  const f = resultFigures(nested, {});
  const merged = mergedFigures(nested, f, ai(['other']));
  const footerAfter = (selection: ReturnType<typeof selectAll>) => resultFigures(nested, selection).selectedSize;

  it.each([
    ['Select All Candidates', f.allSize, selectAll(nested), 105],
    ['Select Safe Only', f.safeSize, selectSafe(nested), 100],
    ['Restore defaults', f.defaultSize, recommendedSelection(nested), 100],
    ['Select AI suggestions', merged.selectionSize, selectExactly(nested, merged.mergedIds), 105],
  ])('%s', (_name, promised, selection, size) => {
    expect(promised).toBe(size);
    expect(footerAfter(selection)).toBe(promised);
  });

  it('counts a whole ticked category as n of n', () => {
    const cat = nested[0];
    const b = blockFigures(cat, selectAll([cat]));
    expect([b.selectedCount, b.selectableCount, b.selectedSize, b.selectableSize]).toEqual([2, 2, 105, 105]);
    expect(blockFigures(cat, {})).toMatchObject({ selectedCount: 0, selectableCount: 2 });
  });
});

// The scan lists an application's cache folder both as a system cache and as the
// application's cache, both ticked by default: every figure of the selection, and the
// clean request, hold the folder once; each category still lists and counts it.
describe('a path selected in two categories counts once', () => {
  const folder = '~/Library/Caches/com.notely.mac';
  const at = (id: string, path: string, size: number, extra: Partial<CleanItem> = {}) => item(id, size, { path, selected: true, ...extra });
  it.each([
    ['the same path in two categories', [[at('sys', folder, 100)], [at('app', folder, 100)]], 100, ['sys'], [100, 100]],
    ['a path inside a folder of the other category', [[at('sys', folder, 100)], [at('app', `${folder}/blob`, 40)]], 100, ['sys'], [100, 40]],
    ['both', [[at('sys', folder, 100), at('sys-blob', `${folder}/blob`, 40)], [at('app', folder, 100), at('app-blob', `${folder}/blob`, 40)]], 100, ['sys'], [100, 100]],
    ['the same path twice in one category', [[at('sys', '~/Library/Caches/other', 7)], [at('app', folder, 100), at('app2', `${folder}/`, 100)]], 107, ['sys', 'app'], [7, 100]],
  ])('%s', (_name, lists, footer, cleanIds, blockSizes) => {
    const cats = (lists as CleanItem[][]).map((items, i) => category(i === 0 ? 'system-cache' : 'app-cache', items));
    const selection = recommendedSelection(cats);
    const f = resultFigures(cats, selection);
    expect([f.selectedSize, f.selectedCount]).toEqual([footer, cleanIds.length]);
    expect([f.defaultSize, f.allSize, f.safeSize]).toEqual([footer, footer, footer]);
    expect(effectiveSelection(cats, selection).map((e) => e.item.id)).toEqual(cleanIds);
    expect(cats.map((c) => blockFigures(c, selection).selectedSize)).toEqual(blockSizes);
    expect(cats.map((c) => blockFigures(c, selectAll(cats)).selectableSize)).toEqual(blockSizes);
  });

  it('counts a review item listed twice once in its category', () => {
    const cat = category('app-cache', [item('a', 30, { path: folder, safety: 'careful' }), item('b', 30, { path: folder, safety: 'careful' })]);
    expect(blockFigures(cat, selectAll([cat]))).toMatchObject({ selectedSize: 30, selectedCount: 1, selectedReviewSize: 30 });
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
