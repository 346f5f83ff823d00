import { describe, expect, it } from 'vitest';
import type { Category, CleanItem } from '@/lib/types';
import {
  categoryCheckState,
  categoryFigures,
  deselect,
  effectiveSelection,
  itemKey,
  recommendedSelection,
  selectAll,
  selectExactly,
  selectSafe,
  toggleCategory,
  toggleItem,
} from './selection';

const item = (id: string, path: string, extra: Partial<CleanItem> = {}): CleanItem =>
  ({ id, name: path.split('/').pop(), path, size: 10, daysAgo: 0, selected: false, safety: 'safe', kind: 'cache', ...extra }) as CleanItem;
const category = (id: string, items: CleanItem[], safety = 'safe'): Category =>
  ({ id, label: id, icon: 'folder', color: '#00b894', size: 0, count: items.length, safety, aiSummary: '', items }) as Category;

describe('selectable items', () => {
  const locked = item('c:/locked', '/h/locked', { removable: false, selected: true, safety: 'safe' });
  const noId = item('', '/h/noid', { selected: true });
  const cats = [category('c', [item('c:/a', '/h/a', { selected: true }), locked, noId, item('c:/b', '/h/b', { safety: 'careful' })])];

  it.each([
    ['recommended', () => recommendedSelection(cats)],
    ['select all', () => selectAll(cats)],
    ['select safe', () => selectSafe(cats)],
    ['select exactly with its id', () => selectExactly(cats, ['c:/locked', '', 'c:/a'])],
    ['toggle item', () => toggleItem(cats, {}, 'c', 'c:/locked')],
    ['toggle category', () => toggleCategory(cats, {}, 'c')],
    ['a hand-made selection', () => deselect(cats, { c: ['c:/locked', itemKey(noId)] }, [])],
  ])('never selects an unremovable item or one without id: %s', (_name, run) => {
    const keys = run().c ?? [];
    expect(keys).not.toContain('c:/locked');
    expect(keys).not.toContain(itemKey(noId));
  });

  it('keys an item without id by path and name', () => {
    expect(itemKey(noId)).toBe('/h/noidnoid');
  });

  it('builds the preset selections', () => {
    expect(recommendedSelection(cats)).toEqual({ c: ['c:/a'] });
    expect(selectAll(cats)).toEqual({ c: ['c:/a', 'c:/b'] });
    expect(selectSafe(cats)).toEqual({ c: ['c:/a'] });
    expect(selectExactly(cats, ['c:/b', 'unknown'])).toEqual({ c: ['c:/b'] });
    expect(deselect(cats, selectAll(cats), ['c:/a'])).toEqual({ c: ['c:/b'] });
  });

  it('takes an item without safety from its category', () => {
    const mixed = [category('m', [item('m:/x', '/x', { safety: '' })], 'careful'), category('s', [item('s:/y', '/y', { safety: '' })], 'safe')];
    expect(selectSafe(mixed)).toEqual({ s: ['s:/y'] });
  });
});

describe('toggles', () => {
  const cats = [category('c', [item('c:/a', '/h/a'), item('c:/b', '/h/b')]), category('d', [item('d:/x', '/h/x')])];

  it('flips one item and leaves unknown items alone', () => {
    const one = toggleItem(cats, {}, 'c', 'c:/a');
    expect(one).toEqual({ c: ['c:/a'] });
    expect(toggleItem(cats, one, 'c', 'c:/a')).toEqual({});
    expect(toggleItem(cats, one, 'c', 'nope')).toEqual(one);
    expect(toggleItem(cats, one, 'nope', 'c:/a')).toEqual(one);
  });

  it('cycles a category all → none → all and ignores unknown categories', () => {
    const partial = { c: ['c:/a'], d: ['d:/x'] };
    const all = toggleCategory(cats, partial, 'c');
    expect(all).toEqual({ c: ['c:/a', 'c:/b'], d: ['d:/x'] });
    const none = toggleCategory(cats, all, 'c');
    expect(none).toEqual({ d: ['d:/x'] });
    expect(toggleCategory(cats, none, 'c')).toEqual(all);
    expect(toggleCategory(cats, none, 'zzz')).toEqual(none);
  });
});

describe('effective selection', () => {
  const ids = (cats: Category[]) => effectiveSelection(cats, selectAll(cats)).map((e) => e.item.id);

  it.each([
    ['a folder hides a file inside it', [item('a', '/h/Library/Caches/App'), item('b', '/h/Library/Caches/App/f.bin')], ['a']],
    ['the file listed first still goes', [item('b', '/h/Library/Caches/App/f.bin'), item('a', '/h/Library/Caches/App')], ['a']],
    [
      'a large file hides nothing',
      [item('big', '/h/movie.mov', { kind: 'large-file' }), item('under', '/h/movie.mov/x', { kind: 'large-file' })],
      ['big', 'under'],
    ],
    ['a mail attachment hides nothing', [item('m', '/h/att', { kind: 'mail-attachment' }), item('n', '/h/att/x')], ['m', 'n']],
    ['/a/bc is not inside /a/b', [item('ab', '/a/b'), item('abc', '/a/bc')], ['ab', 'abc']],
    ['a trailing slash still hides children', [item('dir', '/h/Caches/App/'), item('f', '/h/Caches/App/x')], ['dir']],
    ['the same path twice is kept once', [item('p1', '/h/same'), item('p2', '/h/same/')], ['p1']],
    ['the same file twice is kept once', [item('f1', '/h/a.mov', { kind: 'large-file' }), item('f2', '/h/a.mov', { kind: 'large-file' })], ['f1']],
    ['shorter paths come first, ties in list order', [item('long', '/h/xyz/long'), item('b2', '/h/b2'), item('a2', '/h/a2')], ['b2', 'a2', 'long']],
  ])('%s', (_name, items, expected) => {
    expect(ids([category('c', items)])).toEqual(expected);
  });

  it('hides items of another category below a selected folder', () => {
    const cats = [category('dev', [item('dev:/h/p', '/h/p')]), category('large', [item('large:/h/p/big', '/h/p/big', { kind: 'large-file' })])];
    expect(ids(cats)).toEqual(['dev:/h/p']);
  });

  it('counts sizes of the kept entries only', () => {
    const cats = [category('c', [item('a', '/h/A', { size: 100 }), item('b', '/h/A/f', { size: 40 }), item('c', '/h/C', { size: 5 })])];
    expect(categoryFigures(cats[0], selectAll(cats))).toEqual({ size: 105, count: 2 });
  });
});

describe('category check box', () => {
  const locked = (id: string) => item(id, `/h/${id}`, { removable: false });

  it.each([
    ['all selectable selected', [item('a', '/h/a'), locked('l')], { c: ['a'] }, 'checked'],
    ['nothing selected', [item('a', '/h/a'), item('b', '/h/b')], {}, 'unchecked'],
    ['some selected', [item('a', '/h/a'), item('b', '/h/b')], { c: ['a'] }, 'partial'],
    ['nothing selectable', [locked('l'), locked('m')], { c: ['l', 'm'] }, 'unchecked'],
    ['no items', [], {}, 'unchecked'],
  ])('%s', (_name, items, selection, expected) => {
    expect(categoryCheckState(category('c', items as CleanItem[]), selection)).toBe(expected);
  });
});
