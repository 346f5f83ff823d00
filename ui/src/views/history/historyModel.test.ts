import { describe, expect, it } from 'vitest';
import { entryHeading, itemDisplayName, kindLabel, readHistory, reportItems, safetyBadge, shownEntry } from './historyModel';

const t = (key: string) => `<${key}>`;

describe('cleanup history', () => {
  it.each([
    ['clean', { key: 'history.kind.clean' }],
    ['preset-clean', { key: 'history.kind.preset' }],
    ['deep-clean', { key: 'history.kind.preset' }],
    ['uninstall', { key: 'history.kind.uninstall' }],
    ['', { key: 'history.kind.default' }],
    ['archive', { text: 'archive' }],
  ])('kind %j', (kind, label) => {
    expect(kindLabel(kind)).toEqual(label);
  });

  it('reads older records without lists and heads an untitled entry by its kind', () => {
    const [entry] = readHistory([{ id: 'a', kind: 'deep-clean', title: '', completedAt: 'x', freedBytes: 1 }]);
    expect(entry).toMatchObject({ items: [], failures: [], rules: [], succeededCount: 0 });
    expect(entryHeading(entry, t)).toBe('<history.kind.preset>');
    expect(entryHeading({ ...entry, title: 'Mine' }, t)).toBe('Mine');
    expect(readHistory(null)).toEqual([]);
  });

  it('shows the chosen entry, else the first; the report lists the first 24 items', () => {
    const entries = readHistory([
      { id: 'a', items: Array.from({ length: 30 }, (_, i) => ({ itemId: `${i}`, name: `n${i}`, path: '', size: 0, safety: 'safe' })) },
      { id: 'b' },
    ]);
    expect(shownEntry(entries, 'b')?.id).toBe('b');
    expect(shownEntry(entries, 'gone')?.id).toBe('a');
    expect(shownEntry([], null)).toBeNull();
    expect(reportItems(entries[0]).map((i) => i.itemId)).toEqual(Array.from({ length: 24 }, (_, i) => `${i}`));
  });

  it.each([
    [{ name: 'Cache', path: '/a/b' }, 'Cache'],
    [{ name: '', path: '/Users/me/Library/Caches/App' }, 'App'],
    [{ name: '', path: 'C:\\Temp\\file.log' }, 'file.log'],
    [{ name: '', path: '' }, ''],
  ])('item name %j', (item, name) => {
    expect(itemDisplayName(item)).toBe(name);
  });

  it.each([
    ['safe', 'success', 'safety.safe'],
    ['risky', 'destructive', 'safety.risky'],
    ['careful', 'secondary', 'safety.careful'],
    ['odd', 'secondary', null],
  ])('safety badge %s', (safety, variant, key) => {
    expect(safetyBadge(safety)).toEqual({ variant, key });
  });
});
