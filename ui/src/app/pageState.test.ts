import { describe, expect, it } from 'vitest';
import type { Category, CleanItem } from '@/lib/types';
import { goneItemIds, recommendedSelection, removeCleanedItems, visibleCategories } from './pageState';

const item = (id: string, size: number, selected: boolean): CleanItem =>
  ({ id, name: id, path: id, size, daysAgo: 0, selected, safety: 'safe', kind: 'cache' }) as CleanItem;
const category = (id: string, items: CleanItem[]): Category =>
  ({ id, label: id, icon: 'folder', color: '#00b894', size: 0, count: items.length, safety: 'safe', aiSummary: '', items }) as Category;

describe('page state', () => {
  it('drops duplicates and photos and keeps the order', () => {
    const ids = visibleCategories([category('mail', []), category('photos', []), category('duplicates', []), category('app-cache', [])]).map((c) => c.id);
    expect(ids).toEqual(['mail', 'app-cache']);
  });

  it('recommends the items flagged selected', () => {
    const cats = [category('a', [item('a:1', 1, true), item('a:2', 2, false)]), category('b', [item('b:1', 1, false)])];
    expect(recommendedSelection(cats)).toEqual({ a: ['a:1'] });
  });

  it('removes cleaned items and recomputes the figures', () => {
    const cats = [category('a', [item('a:1', 10, true), item('a:2', 20, true), item('a:3', 40, false)])];
    const next = removeCleanedItems(cats, { a: ['a:1', 'a:2'] }, ['a:1']);
    expect(next.categories[0]).toMatchObject({ size: 60, totalSize: 60, selectedSize: 20, count: 2 });
    expect(next.selection).toEqual({ a: ['a:2'] });
  });

  it('drops a category the clean emptied, with its selection, and leaves the others as they were', () => {
    const untouched = { ...category('b', [item('b:1', 5, true)]), size: 999, count: 1234 };
    const cats = [category('a', [item('a:1', 10, true), item('a:2', 20, true)]), untouched];
    const next = removeCleanedItems(cats, { a: ['a:1', 'a:2'], b: ['b:1'] }, ['a:1', 'a:2']);
    expect(next.categories).toEqual([untouched]);
    expect(next.selection).toEqual({ b: ['b:1'] });
  });

  it('names the items a reloaded scan no longer holds, across categories', () => {
    const before = [category('a', [item('a:1', 1, true), item('a:2', 2, true)]), category('b', [item('b:1', 1, true)])];
    const after = [category('a', [item('a:2', 2, true)])];
    expect(goneItemIds(before, after)).toEqual(['a:1', 'b:1']);
    expect(goneItemIds(before, before)).toEqual([]);
  });
});
