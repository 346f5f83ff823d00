import { describe, expect, it } from 'vitest';
import type { CleanItemMeta } from '@/lib/types';
import { changedInLastWeek, fileIconName, itemTypeLabel } from './itemKind';

const meta = (fileType: string): CleanItemMeta => ({
  fileType,
  modifiedAt: null,
  accessedAt: null,
  createdAt: null,
  isHidden: false,
  isSymlink: false,
  childCount: null,
  sampleChildren: [],
});

describe('item kind', () => {
  const cases = [
    { name: 'a type text of the scan', item: { type: '视频', app: null, meta: meta('file') }, label: { text: '视频' }, icon: 'doc' },
    { name: 'an app item', item: { type: null, app: 'Spotify', meta: meta('directory') }, label: { key: 'categoryDetail.fileData' }, icon: 'folder' },
    { name: 'a file without a type (an .iso)', item: { type: null, app: null, meta: meta('file') }, label: { key: 'common.file' }, icon: 'doc' },
    { name: 'a symbolic link', item: { type: null, app: null, meta: meta('symlink') }, label: { key: 'common.symlink' }, icon: 'doc' },
    { name: 'a folder', item: { type: null, app: null, meta: meta('directory') }, label: { key: 'common.folder' }, icon: 'folder' },
    { name: 'no meta (an older stored scan)', item: { type: null, app: null, meta: null }, label: { key: 'common.folder' }, icon: 'folder' },
    { name: 'an unknown file kind', item: { type: '', app: null, meta: meta('socket') }, label: { key: 'common.folder' }, icon: 'folder' },
  ];
  for (const c of cases) {
    it(`labels and draws ${c.name}`, () => {
      expect(itemTypeLabel(c.item)).toEqual(c.label);
      expect(fileIconName(c.item)).toBe(c.icon);
    });
  }

  it('counts the items changed in the last 7 days, today included', () => {
    expect(changedInLastWeek([0, 5, 6, 7, 8, 400].map((daysAgo) => ({ daysAgo })))).toBe(3);
    expect(changedInLastWeek([])).toBe(0);
  });
});
